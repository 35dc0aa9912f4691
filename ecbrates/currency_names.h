// The English names of the currencies the bank quotes, the words ratefeed
// shows for the same currencies, so that one translation serves both.
#pragma once

namespace ecbrates {

// The name of a three-letter code; nullptr for a code not in the table.
const char *CurrencyName(const char *code);

} // namespace ecbrates
