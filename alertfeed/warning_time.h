// The times of a warning as the services give them, ISO 8601 with the
// place's offset ("2026-12-24T18:00:00-05:00", "...Z"): the moment, to
// order and expire warnings, and the text shown, in the place's own time.
#pragma once

#include <cstdint>

#include "country_date.h"

namespace alertfeed {

// Seconds since the epoch of "YYYY-MM-DDTHH:MM[:SS[.fff]](Z|+HH:MM|-HH:MM)"
// (a space for the "T" too); false for any other text, an offset missing,
// or a field out of range.
[[nodiscard]] bool ParseWarningTime(const char *text, int64_t *seconds);

// "24.12.2026 18:00" in the country's date order: the date and the clock
// time as the text gives them, the offset left out. A text that is not
// such a time is copied as it stands, cut to size.
void FormatWarningTime(const char *text, const CountryDate &country, char *out, uint32_t size);

} // namespace alertfeed
