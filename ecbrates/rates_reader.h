// Reads the bank's daily reference rates document (an Envelope whose Cube
// holds one Cube time='YYYY-MM-DD' with a Cube currency='USD'
// rate='1.0412' for each currency) into the instance's result list: one
// field per selected currency, the key its nominal and name, the value its
// code, its price in the base currency and the base's code, then "Date",
// the date of the rates in the country's order.
//
// The bank writes everything in attributes, which the platform's XML
// library does not read, so this reader parses with pugixml itself; the
// download's size limit bounds what it loads.
#pragma once

#include <cstdint>

#include "country_date.h"
#include "ecb_instance.h"

namespace ecbrates {

constexpr uint32_t kKeySize = 48;   // "10000 " and a translated name
constexpr uint32_t kValueSize = 40; // "JPY 6.1908 EUR", with room for large prices
constexpr uint32_t kMaxRates = 64;  // currencies of one document the reader keeps

constexpr char kDateKey[] = "Date";
constexpr char kNoBaseRate[] = "No rate for the base currency";

enum class RatesReply {
    Read,       // the fields are set (none when the document holds no rates)
    NotRates,   // not a rates document: nothing set
    NoBaseRate, // the base currency is not among the rates: "ERROR" set
};

// Sets the fields in instance.results (mode 0); words through gModule's
// host when there is one.
RatesReply ReadReferenceRates(EcbInstance &instance, const char *fileName, const CountryDate &date);

} // namespace ecbrates
