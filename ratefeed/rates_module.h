// What ratefeed keeps for all of its instances: the host's services and the
// currency word that follows every rate. Written only by InitModule and
// DoneModule, read by everything else.
#pragma once

#include <cstdint>

#include "plugin.h"

namespace ratefeed {

constexpr uint32_t kCurrencyWordSize = 8; // at most 7 characters
constexpr char kCurrencyWord[] = "rub";   // the word before any translation
constexpr char kNotListed[] = "not in the bank's list"; // a selected code the document lacks

struct ModuleState {
    const HostServices *host;          // nullptr before InitModule
    char currencyWord[kCurrencyWordSize];
};
extern ModuleState gModule;

// Keeps the table and sets the currency word to the host's translation of
// "rub", or to "rub" itself when there is none.
void InitModule(const HostServices *host);
void DoneModule();

// Slot 0: nonzero when out (size bytes) holds the translation of text; 0
// (out untouched) also when there is no host or no such service.
uint32_t Translate(const char *text, char *out, uint32_t size);

} // namespace ratefeed
