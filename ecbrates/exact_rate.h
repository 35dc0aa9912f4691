// Cross rates in exact decimal arithmetic: the bank's rates are decimal
// texts ("1.0412", "161.53"), and the printed digits of a rate worked out
// from two of them must be those of the exact quotient, rounded half up,
// never those of a binary floating-point approximation.
#pragma once

#include <cstdint>

namespace ecbrates {

constexpr uint32_t kMaxRateDigits = 12;  // significant digits a rate text may hold
constexpr uint32_t kRateDecimals = 4;    // decimals of every printed rate
constexpr uint32_t kMaxNominal = 10000;  // units of a currency one rate may stand for

// A positive decimal number: mantissa / 10^scale.
struct Decimal {
    uint64_t mantissa;
    uint32_t scale;
};

// Reads digits with at most one ".", at least one digit, at most
// kMaxRateDigits of them and a value above zero; false for anything else.
[[nodiscard]] bool ReadDecimal(const char *text, Decimal *out);

// What one unit of a currency costs in the base currency, both given as
// euros' worth (the bank's rates: 1 EUR = rate units): nominal units of
// it are worth base / currency × nominal of the base.
struct CrossRate {
    uint32_t nominal;      // 1, 10, ... kMaxNominal: the fewest units worth at least 0.1 of the base
    uint64_t tenThousands; // the price of nominal units in 10^-4 of the base, rounded half up
};

// False when the price does not fit the printed form (at most 14 digits
// before the point) or rounds to zero even for kMaxNominal units.
[[nodiscard]] bool ComputeCrossRate(const Decimal &base, const Decimal &currency, CrossRate *out);

// "0.9604", the price with kRateDecimals decimals and "." as the point.
void FormatRate(uint64_t tenThousands, char *out, uint32_t size);

} // namespace ecbrates
