/*
 * Carries the settings into the instance record and back. ReadSettings checks and normalises the
 * host's text once, so the rest of the module can compare codes byte for byte, and StoreSettings
 * writes that normalised form out, where "usd gbp" has become "USD GBP ".
 */
#include "settings.h"

#include "ecshttp.h"
#include "text.h"

namespace ecbrates {

namespace {

constexpr uint32_t kStoredListSize = kMaxCodes * kCodeListEntrySize + 1; // every code with its space

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Capital(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void Capitalise(char *code) {
    for (uint32_t i = 0; i < kCodeListEntrySize && code[i] != '\0'; ++i)
        code[i] = Capital(code[i]);
}

} // namespace

uint32_t ReadSettings(uint32_t settings, EcbInstance &instance) {
    char list[kListSize];
    if (HTTPClntReqFldGet(settings, kListKey, list, sizeof list) != 0 || list[0] == '\0')
        return INIT_BAD_SETTINGS;
    // A codeCount of 0 afterwards means every currency, the outcome for "*".
    ParseCodeList(list, kMaxCodes, &instance.codeCount, instance.codes);
    for (uint32_t i = 0; i < instance.codeCount; ++i)
        Capitalise(instance.codes[i]);

    char base[kListSize];
    if (HTTPClntReqFldGet(settings, kBaseKey, base, sizeof base) != 0 || base[0] == '\0')
        TextCopy(base, sizeof base, kEuro);
    // The tests run left to right and stop at the terminator, so a short text is not read past its
    // end. The buffer is longer than a code so that "EURO" fails on base[3] instead of being cut
    // to "EUR".
    if (!IsLetter(base[0]) || !IsLetter(base[1]) || !IsLetter(base[2]) || base[3] != '\0')
        return INIT_BAD_SETTINGS;
    TextFill(instance.base, kCodeListEntrySize, base);
    Capitalise(instance.base);
    return INIT_READY;
}

void StoreSettings(const EcbInstance &instance, uint32_t settings) {
    char list[kStoredListSize];
    FormatCodeList(instance.codeCount, kMaxCodes, instance.codes, list, sizeof list);
    HTTPClntReqFldSet(settings, kListKey, list, FIELD_SET_REPLACE);
    char base[kCodeListEntrySize + 1];
    TextCopyN(base, sizeof base, instance.base, kCodeListEntrySize);
    HTTPClntReqFldSet(settings, kBaseKey, base, FIELD_SET_REPLACE);
}

} // namespace ecbrates
