/*
 * Turns a date into a Julian day, takes its distance from a known new moon modulo the mean month,
 * and rounds that age to one of eight phases. The text variant only parses the date and hands it
 * on.
 */
#include "moon_phase.h"

#include <cmath>

namespace {

constexpr double kSynodicMonth = 29.530588853; // days
constexpr double kNewMoonJulianDay = 2451550.1; // the new moon of 2000-01-06 18:14 UTC

// The Julian day number at noon UTC (Fliegel and Van Flandern).
double JulianDayAtNoon(int32_t year, int32_t month, int32_t day) {
    // a is 1 for January and February, which then count as months 10 and 11 of the year before;
    // the leap day thus ends the counted year.
    int64_t a = (14 - month) / 12;
    int64_t y = year + 4800 - a;
    int64_t m = month + 12 * a - 3;
    return static_cast<double>(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
}

int32_t Digits(const char *text, int count) {
    int32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

int32_t MoonPhaseOfDate(int32_t year, int32_t month, int32_t day) {
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return -1;
    double age = std::fmod(JulianDayAtNoon(year, month, day) - kNewMoonJulianDay, kSynodicMonth);
    // fmod keeps the sign of its first operand, so dates before the reference new moon give a
    // negative age.
    if (age < 0)
        age += kSynodicMonth;
    // Adding 0.5 centres each phase on its moment. Age 29 gives 8.36, floored to 8, which the
    // remainder turns into 0, new moon again.
    int32_t phase = static_cast<int32_t>(std::floor(age / kSynodicMonth * kMoonPhaseCount + 0.5));
    return phase % kMoonPhaseCount;
}

int32_t MoonPhaseOfDateText(const char *text) {
    // All ten characters must exist before the fixed positions below are read.
    for (int i = 0; i < 10; ++i) {
        if (text[i] == '\0')
            return -1;
    }
    if (text[4] != '-' || text[7] != '-')
        return -1;
    // Digits gives -1 for a non-digit, which the range check of MoonPhaseOfDate refuses.
    return MoonPhaseOfDate(Digits(text, 4), Digits(text + 5, 2), Digits(text + 8, 2));
}
