#include "exact_rate.h"

#include <cinttypes>

#include "text.h"

namespace ecbrates {

namespace {

using Wide = unsigned __int128;

constexpr uint64_t kTenThousand = 10000;
constexpr uint64_t kLeastPrice = 1000; // 0.1000: four significant digits with four decimals
constexpr uint64_t kMaxPrice = 100000000000000ull * kTenThousand; // 14 digits before the point

Wide PowerOfTen(uint32_t exponent) {
    Wide value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

// base × nominal / currency in 10^-4, rounded half up. With mantissas and
// scales of at most twelve digits the numerator stays below 10^33 and the
// denominator below 10^24, well inside 128 bits.
Wide Price(const Decimal &base, const Decimal &currency, uint32_t nominal) {
    Wide numerator = Wide(base.mantissa) * PowerOfTen(currency.scale) * nominal * kTenThousand;
    Wide denominator = Wide(currency.mantissa) * PowerOfTen(base.scale);
    return (2 * numerator + denominator) / (2 * denominator);
}

} // namespace

bool ReadDecimal(const char *text, Decimal *out) {
    uint64_t mantissa = 0;
    uint32_t digits = 0, scale = 0; // significant digits (from the first that is not 0), digits after the point
    bool point = false;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == '.' && !point) {
            point = true;
            continue;
        }
        if (*c < '0' || *c > '9')
            return false;
        if (mantissa != 0 || *c != '0')
            ++digits;
        if (digits > kMaxRateDigits || (point && ++scale > kMaxRateDigits))
            return false;
        mantissa = mantissa * 10 + static_cast<uint64_t>(*c - '0');
    }
    if (mantissa == 0)
        return false;
    *out = Decimal{mantissa, scale};
    return true;
}

bool ComputeCrossRate(const Decimal &base, const Decimal &currency, CrossRate *out) {
    uint32_t nominal = 1;
    Wide price = Price(base, currency, nominal);
    while (price < kLeastPrice && nominal < kMaxNominal) {
        nominal *= 10;
        price = Price(base, currency, nominal);
    }
    if (price == 0 || price >= kMaxPrice)
        return false;
    *out = CrossRate{nominal, static_cast<uint64_t>(price)};
    return true;
}

void FormatRate(uint64_t tenThousands, char *out, uint32_t size) {
    TextFormat(out, size, "%" PRIu64 ".%04" PRIu64, tenThousands / kTenThousand, tenThousands % kTenThousand);
}

} // namespace ecbrates
