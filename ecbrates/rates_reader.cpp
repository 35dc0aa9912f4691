/*
 * Turns the downloaded rates document into fields of the instance's result list. The rates are
 * first gathered into a table on the stack, then the base currency's own euro rate is looked up,
 * and from these each selected currency is priced and set as one field. The list is not emptied
 * here: the fields of an earlier download must have been cleared before, as PrepareRequest does.
 */
#include "rates_reader.h"

#include <cstring>
#include <type_traits>

#include <pugixml.hpp>

#include "currency_names.h"
#include "date_rewrite.h"
#include "ecshttp.h"
#include "exact_rate.h"
#include "host_translation.h"
#include "text.h"

namespace ecbrates {

namespace {

struct Rate {
    char code[kCodeListEntrySize];
    Decimal perEuro; // units of the currency one euro buys
};

// Entries from count on are uninitialised; CollectRates raises count as it fills one, and find
// stops there.
struct RateTable {
    Rate rates[kMaxRates];
    uint32_t count = 0;

    // Four bytes at most are compared, so the instance's fixed-size code fields can be passed
    // directly.
    const Rate *find(const char *code) const {
        for (uint32_t i = 0; i < count; ++i)
            if (std::strncmp(rates[i].code, code, kCodeListEntrySize) == 0)
                return &rates[i];
        return nullptr;
    }
};

constexpr Decimal kOne = {1, 0};

// The name after any namespace prefix: "gesmes:Envelope" is "Envelope".
const char *LocalName(const pugi::xml_node &node) {
    const char *name = node.name();
    const char *colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

pugi::xml_node ChildNamed(const pugi::xml_node &parent, const char *name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(LocalName(child), name) == 0)
            return child;
    return {};
}

// A short text fails at its terminator, before text[3] is read; this covers the empty value that
// pugixml gives for a missing attribute.
bool IsCode(const char *text) {
    for (int i = 0; i < 3; ++i)
        if (text[i] < 'A' || text[i] > 'Z')
            return false;
    return text[3] == '\0';
}

// The rates of the day's Cube; entries without a code of three capitals
// or a usable rate are skipped, and the first of a code counts.
void CollectRates(const pugi::xml_node &day, RateTable &table) {
    for (pugi::xml_node cube = day.first_child(); cube && table.count < kMaxRates; cube = cube.next_sibling()) {
        if (cube.type() != pugi::node_element || std::strcmp(LocalName(cube), "Cube") != 0)
            continue;
        const char *code = cube.attribute("currency").value();
        Decimal rate{};
        // ReadDecimal refuses zero, which keeps a zero divisor out of the cross rate.
        if (!IsCode(code) || !ReadDecimal(cube.attribute("rate").value(), &rate) || table.find(code) != nullptr)
            continue;
        Rate &entry = table.rates[table.count++];
        TextFill(entry.code, kCodeListEntrySize, code);
        entry.perEuro = rate;
    }
}

// The nominal before the name unless it is 1; the name translated, or the
// code for a currency the table does not name.
void ComposeKey(char *key, const char *code, uint32_t nominal) {
    key[0] = '\0';
    std::size_t at = 0;
    // The prefix length becomes the offset of the name, so for 100 units the name starts after
    // "100 ", at offset 4.
    if (nominal != 1)
        at = TextFormat(key, kKeySize, "%u ", nominal);
    const char *name = CurrencyName(code);
    TranslateInto(gModule.host, name != nullptr ? name : code, key + at, kKeySize - static_cast<uint32_t>(at));
}

// Both rates are units per euro, so the price is the base's rate over the currency's. With USD at
// 1.0412 as the base and JPY at 161.53, one yen rounds to 0.0064, below 0.1, so the nominal grows
// to 100 and the value is "JPY 0.6446 USD".
void SetCurrency(const EcbInstance &instance, const char *code, const Decimal &perEuro, const Decimal &basePerEuro) {
    CrossRate cross{};
    // A price that cannot be printed leaves out this currency and does not affect the others.
    if (!ComputeCrossRate(basePerEuro, perEuro, &cross))
        return;
    char key[kKeySize];
    ComposeKey(key, code, cross.nominal);
    char rate[kValueSize];
    FormatRate(cross.tenThousands, rate, sizeof rate);
    char base[kCodeListEntrySize + 1];
    TextCopyN(base, sizeof base, instance.base, kCodeListEntrySize);
    char value[kValueSize];
    TextFormat(value, sizeof value, "%s %s %s", code, rate, base);
    HTTPClntReqFldSet(instance.results, key, value, FIELD_SET_REPLACE);
}

bool IsEuro(const char *code) {
    return std::strncmp(code, "EUR", kCodeListEntrySize) == 0;
}

// With no codes selected the base itself is left out, and the euro, which the bank's document does
// not list, is added first unless it is the base. A base selected by its code is shown, at 1.0000.
// A selected code that the document lacks gets no field.
void SetSelected(const EcbInstance &instance, const RateTable &table, const Decimal &basePerEuro) {
    if (instance.codeCount == 0) {
        if (!IsEuro(instance.base))
            SetCurrency(instance, "EUR", kOne, basePerEuro);
        for (uint32_t i = 0; i < table.count; ++i)
            if (std::strncmp(table.rates[i].code, instance.base, kCodeListEntrySize) != 0)
                SetCurrency(instance, table.rates[i].code, table.rates[i].perEuro, basePerEuro);
        return;
    }
    uint32_t count = instance.codeCount < kMaxCodes ? instance.codeCount : kMaxCodes;
    for (uint32_t i = 0; i < count; ++i) {
        char code[kCodeListEntrySize + 1];
        // The copy guarantees a terminator, which the strcmp in CurrencyName needs.
        TextCopyN(code, sizeof code, instance.codes[i], kCodeListEntrySize);
        if (IsEuro(code)) {
            SetCurrency(instance, code, kOne, basePerEuro);
        } else if (const Rate *rate = table.find(code)) {
            SetCurrency(instance, code, rate->perEuro, basePerEuro);
        }
    }
}

void SetDate(const EcbInstance &instance, const char *time, const CountryDate &date) {
    if (time[0] == '\0')
        return;
    char text[kForecastDateSize];
    TextCopy(text, sizeof text, time);
    RewriteForecastDate(text, date);
    HTTPClntReqFldSet(instance.results, kDateKey, text, FIELD_SET_REPLACE);
}

} // namespace

RatesReply ReadReferenceRates(EcbInstance &instance, const char *fileName, const CountryDate &date) {
    pugi::xml_document document;
    if (!document.load_file(fileName, pugi::parse_default, pugi::encoding_utf8))
        return RatesReply::NotRates;
    pugi::xml_node envelope = document.document_element();
    if (std::strcmp(LocalName(envelope), "Envelope") != 0)
        return RatesReply::NotRates;
    // A null pugixml node can be queried like any other, so a missing outer Cube simply gives a
    // null day.
    pugi::xml_node day = ChildNamed(ChildNamed(envelope, "Cube"), "Cube");
    if (!day)
        return RatesReply::Read; // a document without the day's rates: nothing to show

    static_assert(std::is_trivial_v<Rate>);
    RateTable table;
    CollectRates(day, table);
    if (table.count == 0)
        return RatesReply::Read;
    Decimal basePerEuro = kOne;
    if (!IsEuro(instance.base)) {
        const Rate *base = table.find(instance.base);
        // This is checked before the first field is set, so "ERROR" is not mixed with rates.
        if (base == nullptr) {
            char text[kValueSize * 2];
            TranslateInto(gModule.host, kNoBaseRate, text, sizeof text);
            HTTPClntReqFldSet(instance.results, "ERROR", text, FIELD_SET_REPLACE);
            return RatesReply::NoBaseRate;
        }
        basePerEuro = base->perEuro;
    }
    SetSelected(instance, table, basePerEuro);
    SetDate(instance, day.attribute("time").value(), date);
    return RatesReply::Read;
}

} // namespace ecbrates
