/*
 * Keeps the host's services and the translated currency word in one module-wide record that the
 * instances share.
 */
#include "rates_module.h"

#include "text.h"

namespace ratefeed {

ModuleState gModule = {nullptr, "rub"};

void InitModule(const HostServices *host) {
    // Stored first, because Translate below reads the host from gModule.
    gModule.host = host;
    // A second InitModule must not keep an earlier host's word.
    TextCopy(gModule.currencyWord, sizeof gModule.currencyWord, kCurrencyWord);
    Translate(kCurrencyWord, gModule.currencyWord, sizeof gModule.currencyWord);
    // Ends the word even if the translation filled the whole buffer.
    gModule.currencyWord[kCurrencyWordSize - 1] = '\0';
}

void DoneModule() {}

uint32_t Translate(const char *text, char *out, uint32_t size) {
    const HostServices *host = gModule.host;
    if (host == nullptr || host->translate == nullptr)
        return 0;
    return host->translate(text, out, size);
}

} // namespace ratefeed
