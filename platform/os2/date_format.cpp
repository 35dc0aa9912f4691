/*
 * Turns a strftime format into a field order and a separator, or refuses it. A single pass over
 * the text feeds literals and conversions into one Scan, which %D and %F share by scanning their
 * expansions into it. The collected fields are then matched against the three accepted orders, and
 * the caller's settings are written only once every check has passed.
 */
#include "date_format.h"

#include <cstring>

namespace os2 {
namespace {

enum class Part { Day, Month, Year, Weekday, Invalid };

Part PartOf(char conversion) {
    switch (conversion) {
    case 'd':
    case 'e':
        return Part::Day;
    case 'm':
    case 'b':
    case 'B':
    case 'h':
        return Part::Month;
    case 'Y':
    case 'y':
    case 'C': // a century directly before %y is one year field with it
    case 'G':
    case 'g':
        return Part::Year;
    case 'a':
    case 'A':
    case 'u':
    case 'w':
        return Part::Weekday;
    default:
        return Part::Invalid;
    }
}

// What the scan has seen so far.
struct Scan {
    Part fields[3];
    int count = 0;
    bool lastWasYear = false;    // the previous item was a year conversion
    bool textAfterFirst = false; // collecting the text after the first field
    char separator = 0;          // first byte of that text
    bool failed = false;

    // Text before the first field is ignored, and only the first byte after it is kept: "%a %d.
    // %m. %Y" gives '.', not the space.
    void literal(char c) {
        lastWasYear = false;
        if (count == 1 && !textAfterFirst) {
            textAfterFirst = true;
            separator = c;
        }
    }

    void field(Part part) {
        if (part == Part::Weekday) {
            lastWasYear = false;
            return;
        }
        if (part == Part::Invalid) {
            failed = true;
            return;
        }
        // Must come before the limit below: in "%d/%m/%C%y" the count is already 3 when %y
        // arrives.
        if (part == Part::Year && lastWasYear)
            return; // %C%y
        lastWasYear = part == Part::Year;
        if (count == 3) {
            failed = true;
            return;
        }
        fields[count++] = part;
    }
};

void ScanFormat(const char *format, Scan &scan, int depth) {
    for (const char *p = format; *p != '\0' && !scan.failed; ++p) {
        if (*p != '%') {
            scan.literal(*p);
            continue;
        }
        ++p;
        // strchr also finds the terminator of its list, so without the test for '\0' a format
        // ending in '%' would be read past its end.
        while (*p != '\0' && std::strchr("-_0^#", *p) != nullptr)
            ++p; // flags
        while (*p >= '0' && *p <= '9')
            ++p; // width
        if (*p == 'E' || *p == 'O')
            ++p; // alternative representations
        switch (*p) {
        case '\0':
            // Returning here also skips the loop's ++p, which would step over the terminator.
            scan.failed = true;
            return;
        case '%':
            scan.literal('%');
            break;
        case 'n':
            scan.literal('\n');
            break;
        case 't':
            scan.literal('\t');
            break;
        case 'D':
            if (depth == 0)
                ScanFormat("%m/%d/%y", scan, depth + 1);
            break;
        case 'F':
            if (depth == 0)
                ScanFormat("%Y-%m-%d", scan, depth + 1);
            break;
        default:
            scan.field(PartOf(*p));
        }
    }
}

bool UsableSeparator(char c) {
    // Unsigned, so a UTF-8 lead byte such as 0xE5 compares as a large value and fails the range. A
    // separator still 0, as after "%d%m%Y", fails it too.
    unsigned char u = static_cast<unsigned char>(c);
    bool letterOrDigit = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    return u >= 0x20 && u < 0x7F && !letterOrDigit;
}

} // namespace

bool ParseDateFormat(const char *format, DateSettings *settings) {
    if (format == nullptr || settings == nullptr)
        return false;
    Scan scan;
    ScanFormat(format, scan, 0);
    // With fewer than three fields the rest of the array is unset, so the count is tested before
    // any is read. Repeats such as day, day, year match none of the orders below.
    if (scan.failed || scan.count != 3 || !UsableSeparator(scan.separator))
        return false;
    const Part *f = scan.fields;
    DateOrder order;
    if (f[0] == Part::Month && f[1] == Part::Day && f[2] == Part::Year)
        order = kMonthDayYear;
    else if (f[0] == Part::Day && f[1] == Part::Month && f[2] == Part::Year)
        order = kDayMonthYear;
    else if (f[0] == Part::Year && f[1] == Part::Month && f[2] == Part::Day)
        order = kYearMonthDay;
    else
        return false;
    settings->order = order;
    settings->separator = scan.separator;
    return true;
}

} // namespace os2
