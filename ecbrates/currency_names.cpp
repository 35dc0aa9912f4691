/*
 * Looks up a currency's English name by a linear search of a constant table, matching the code
 * exactly. The returned text is a literal that stays valid for as long as the module is loaded, so
 * callers neither copy nor free it.
 */
#include "currency_names.h"

#include <cstring>

namespace ecbrates {

namespace {

struct Currency {
    const char *code;
    const char *name;
};

// EUR has a row because the euro is itself shown as a priced currency when the base is another
// one.
constexpr Currency kCurrencies[] = {
    {"EUR", "Euro"},
    {"USD", "US Dollar"},
    {"JPY", "Japanese Yen"},
    {"BGN", "Bulgarian lev"},
    {"CZK", "Czech Koruna"},
    {"DKK", "Danish Krone"},
    {"GBP", "British Pound Sterling"},
    {"HUF", "Hungarian Forint"},
    {"PLN", "Polish Zloty"},
    {"RON", "Romanian Leu"},
    {"SEK", "Swedish Krona"},
    {"CHF", "Swiss Franc"},
    {"ISK", "Icelandic Krona"},
    {"NOK", "Norwegian Krone"},
    {"TRY", "Turkish Lira"},
    {"AUD", "Australian Dollar"},
    {"BRL", "Brazil Real"},
    {"CAD", "Canadian Dollar"},
    {"CNY", "China Yuan"},
    {"HKD", "Hong Kong Dollar"},
    {"IDR", "Indonesian Rupiah"},
    {"ILS", "Israeli Shekel"},
    {"INR", "Indian Rupee"},
    {"KRW", "South Korean Won"},
    {"MXN", "Mexican Peso"},
    {"MYR", "Malaysian Ringgit"},
    {"NZD", "New Zealand Dollar"},
    {"PHP", "Philippine Peso"},
    {"SGD", "Singapore Dollar"},
    {"THB", "Thai Baht"},
    {"ZAR", "S.African Rand"},
};

} // namespace

// The code must be zero-terminated and in capitals: "usd" finds nothing.
const char *CurrencyName(const char *code) {
    for (const Currency &currency : kCurrencies)
        if (std::strcmp(currency.code, code) == 0)
            return currency.name;
    return nullptr;
}

} // namespace ecbrates
