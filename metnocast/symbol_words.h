// The service's symbol codes ("lightsnow", "partlycloudy_day") as the
// condition words meteocast gives for the same weather: each symbol is
// read as the WMO code meteocast's table words, so the host's icons and
// templates treat both alike. Sleet, which that table lacks, has words of
// its own.
#pragma once

namespace metnocast {

// The untranslated words of a symbol ("_day", "_night", "_polartwilight"
// ignored); nullptr for a symbol the module does not know.
const char *SymbolWords(const char *symbol);

} // namespace metnocast
