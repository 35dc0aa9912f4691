/*
 * Turns ISO 8601 texts into epoch seconds and into display text. Both public functions first pass
 * the text through DateAndClock, which checks the fixed first 16 characters. ParseWarningTime then
 * walks the seconds, fraction and offset itself and counts days with DaysFromCivil, while
 * FormatWarningTime rewrites the date for the country and ignores whatever follows the minutes. No
 * state is kept between calls.
 */
#include "warning_time.h"

#include <cstring>

#include "date_rewrite.h"
#include "text.h"

namespace alertfeed {

namespace {

// Stops at the first character that is not a digit, so a terminator inside the field ends the read
// there; value is written only on success.
bool Digits(const char *text, int count, int *value) {
    int result = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01 the year becomes
    // 1969, era 4, year of era 369 and day of year 306; 584388 + 135080 - 719468 gives 0.
    year -= month <= 2 ? 1 : 0;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The date and clock time at the start of text: "YYYY-MM-DDTHH:MM".
bool DateAndClock(const char *text, int *year, int *month, int *day, int *hour, int *minute) {
    // The length is checked first, since the indexes below reach up to character 15.
    if (strnlen(text, 16) < 16 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':')
        return false;
    if (!Digits(text, 4, year) || !Digits(text + 5, 2, month) || !Digits(text + 8, 2, day) ||
        !Digits(text + 11, 2, hour) || !Digits(text + 14, 2, minute))
        return false;
    return *month >= 1 && *month <= 12 && *day >= 1 && *day <= DaysInMonth(*year, *month) && *hour <= 23 &&
           *minute <= 59;
}

} // namespace

bool ParseWarningTime(const char *text, int64_t *seconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text == nullptr || !DateAndClock(text, &year, &month, &day, &hour, &minute))
        return false;
    const char *rest = text + 16;
    if (*rest == ':') {
        // A leap second passes: 23:59:60 yields the same moment as 00:00:00 of the next day.
        if (!Digits(rest + 1, 2, &second) || second > 60)
            return false;
        rest += 3;
        if (*rest == '.') {
            ++rest;
            if (*rest < '0' || *rest > '9')
                return false;
            while (*rest >= '0' && *rest <= '9')
                ++rest;
        }
    }
    int64_t offset = 0;
    if (*rest == 'Z' || *rest == 'z') {
        ++rest;
    } else if (*rest == '+' || *rest == '-') {
        int offsetHours = 0, offsetMinutes = 0;
        if (!Digits(rest + 1, 2, &offsetHours) || rest[3] != ':' || !Digits(rest + 4, 2, &offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59)
            return false;
        // Local time minus offset is UTC: 18:00-05:00 has offset -18000 and so means 23:00Z.
        offset = (offsetHours * 60 + offsetMinutes) * 60;
        if (*rest == '-')
            offset = -offset;
        rest += 6;
    } else {
        return false; // a time without an offset names no moment
    }
    if (*rest != '\0')
        return false;
    *seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return true;
}

void FormatWarningTime(const char *text, const CountryDate &country, char *out, uint32_t size) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // Here text must not be null, unlike in ParseWarningTime.
    if (!DateAndClock(text, &year, &month, &day, &hour, &minute)) {
        TextCopy(out, size, text);
        return;
    }
    char shown[kForecastDateSize] = {};
    TextCopyN(shown, sizeof shown, text, 16);
    shown[10] = ' ';
    RewriteForecastDate(shown, country);
    TextCopy(out, size, shown);
}

} // namespace alertfeed
