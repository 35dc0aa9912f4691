/*
 * Checks the whole date before changing anything, then builds the reordered text in a local buffer
 * and copies it back.
 */
#include "date_rewrite.h"

#include "decimal.h"
#include "text.h"

namespace {

// Year-first and month-first dates are written as signed numbers, the
// day-first one as unsigned; they differ only for years beyond 2^31.
int32_t Signed(uint32_t number) {
    return static_cast<int32_t>(number);
}

} // namespace

void RewriteForecastDate(char *text, const CountryDate &settings) {
    uint32_t year = 0, month = 0, day = 0;
    const char *end = nullptr;
    if (!ReadUnsigned(text, &year, &end) || *end != '-' || year < 2009)
        return;
    if (!ReadUnsigned(end + 1, &month, &end) || *end != '-' || month > 12)
        return;
    if (!ReadUnsigned(end + 1, &day, &end) || day == 0 || day > 31)
        return;

    // After the day, end still points into text, at " 09:00" for instance, so formatting in place
    // would overwrite what is yet to be read.
    char rewritten[kForecastDateSize];
    const char *sep = settings.separator;
    switch (settings.format) {
    case 1:
        // With "." as separator, "2009-03-05 09:00" becomes "5.03.2009 09:00": only the month is
        // padded.
        TextFormat(rewritten, sizeof rewritten, "%u%s%.2u%s%u%s", day, sep, month, sep, year, end);
        break;
    case 2:
        // The same date with "-" gives "2009-3-5 09:00", without padding.
        TextFormat(rewritten, sizeof rewritten, "%d%s%d%s%d%s", Signed(year), sep, Signed(month), sep, Signed(day),
                   end);
        break;
    default:
        TextFormat(rewritten, sizeof rewritten, "%d%s%d%s%d%s", Signed(month), sep, Signed(day), sep, Signed(year),
                   end);
        break;
    }
    TextCopy(text, kForecastDateSize, rewritten);
}
