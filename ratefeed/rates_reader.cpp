#include "rates_reader.h"

#include <cstring>

#include "ecshttp.h"
#include "rates_module.h"
#include "text.h"
#include "xml_access.h"
#include "xml_walk.h"

namespace ratefeed {

namespace {

constexpr MissingText kEmpty = MissingText::StoreEmpty;

// The codes selected by this reading: what each is, whether the document
// has it.
struct Selection {
    uint32_t count;
    bool listed[kMaxCodes];
};

// Exact code, same case, first match in the stored order; no codes at all
// selects every currency. Marks the code as listed.
bool IsSelected(const RateInstance &instance, const char *code, Selection &selection) {
    if (instance.codeCount == 0)
        return true;
    for (uint32_t i = 0; i < selection.count; ++i) {
        if (std::strncmp(instance.codes[i], code, kCodeEntrySize) == 0) {
            selection.listed[i] = true;
            return true;
        }
    }
    return false;
}

// A selected code the document does not have gets a field of its own,
// so a mistyped code shows as such instead of as a missing reply.
void AddUnlisted(const RateInstance &instance, const Selection &selection) {
    char said[kValueSize] = "";
    for (uint32_t i = 0; i < selection.count; ++i) {
        if (selection.listed[i])
            continue;
        if (said[0] == '\0' && Translate(kNotListed, said, sizeof said) == 0)
            TextCopy(said, sizeof said, kNotListed);
        char code[kCodeEntrySize + 1];
        TextCopyN(code, sizeof code, instance.codes[i], kCodeEntrySize);
        HTTPClntReqFldSet(instance.results, code, said, FIELD_SET_REPLACE);
    }
}

// The nominal, a space and the name; the nominal is left out when it is
// exactly "1". key[kKeySize - 1] is zero and is never written here, so it
// ends a name that fills the room behind the nominal.
void ComposeKey(char *key, uint32_t valute) {
    // Every buffer starts empty, so a text the library cannot enumerate
    // never shows what the previous currency left.
    key[0] = '\0';
    uint32_t n = ChildText(key, kNominalSize, valute, "Nominal", kEmpty);
    uint32_t prefix = 0;
    if (!(n == 1 && key[0] == '1')) {
        key[n] = ' ';
        prefix = n + 1;
    }

    char name[kNameSize] = "";
    ChildText(name, sizeof name, valute, "Name", kEmpty);
    // The host is asked for every currency, selected or not, also with no
    // room at all left behind a 40-character nominal.
    uint32_t room = kKeySize - 1 - prefix;
    if (Translate(name, key + prefix, room) == 0)
        TextFill(key + prefix, room, name);
}

// The code, a space, the rate text as it stands (decimal comma and all),
// then a space and the currency word when the whole value fits.
void ComposeValue(char *value, const char *code, uint32_t valute) {
    std::size_t at = TextCopy(value, kValueSize, code);
    value[at++] = ' ';
    value[at] = '\0';
    std::size_t rate = ChildText(value + at, kRateSize, valute, "Value", kEmpty);
    const char *word = gModule.currencyWord;
    if (at + rate + 1 + strnlen(word, kCurrencyWordSize - 1) < kValueSize) {
        value[at + rate] = ' ';
        TextCopy(value + at + rate + 1, kValueSize - (at + rate + 1), word);
    }
}

void ReadCurrency(RateInstance &instance, char *key, uint32_t valute, Selection &selection) {
    ComposeKey(key, valute);
    char code[kCodeSize] = "";
    ChildText(code, sizeof code, valute, "CharCode", kEmpty);
    if (!IsSelected(instance, code, selection))
        return;
    char value[kValueSize];
    ComposeValue(value, code, valute);
    HTTPClntReqFldSet(instance.results, key, value, FIELD_SET_REPLACE);
}

} // namespace

void ReadDailyRates(RateInstance *instance, const char *fileName) {
    struct Reading {
        RateInstance *instance;
        char key[kKeySize];
        Selection selection;
    } reading{instance, {}, {static_cast<uint32_t>(instance->codeCount < kMaxCodes ? instance->codeCount : kMaxCodes), {}}};
    reading.key[kKeySize - 1] = '\0'; // ends every key; nothing below writes it
    auto read = [](void *context, uint32_t, uint32_t valute) {
        Reading &r = *static_cast<Reading *>(context);
        ReadCurrency(*r.instance, r.key, valute, r.selection);
    };
    const NamedChildren names{"ValCurs", nullptr, "Valute", UINT32_MAX};
    uint32_t visited = 0;
    if (VisitNamedChildren(fileName, names, read, &reading, &visited) && visited > 0)
        AddUnlisted(*instance, reading.selection);
}

} // namespace ratefeed
