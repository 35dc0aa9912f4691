// Reads the central bank's daily rates document (ValCurs / Valute) into the
// instance's result list: one field per selected currency, the key its
// nominal and name, the value its code, rate and the currency word.
#pragma once

#include <cstdint>

#include "rate_instance.h"

namespace ratefeed {

// Key and value buffers of one currency, terminator included.
constexpr uint32_t kKeySize = 42;     // at most 41 characters
constexpr uint32_t kNominalSize = 41; // the nominal, at most 40 characters
constexpr uint32_t kNameSize = 24;    // at most 23 characters
constexpr uint32_t kCodeSize = 4;     // at most 3 characters
constexpr uint32_t kValueSize = 24;   // at most 23 characters
constexpr uint32_t kRateSize = 20;    // the rate text, at most 19 characters

// Sets the fields of the currencies that the file selects in
// instance->results (mode 0, so equal keys share one field). A file that is
// not an XML document, or has no "ValCurs" root, sets nothing.
void ReadDailyRates(RateInstance *instance, const char *fileName);

} // namespace ratefeed
