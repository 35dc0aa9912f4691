// The reference rates reader on any file, every currency selected, in
// euros and in dollars: each field fits its key and value sizes, and every
// rate reads "CODE digits.dddd BASE".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "document_file.h"
#include "ecb_instance.h"
#include "ecshttp.h"
#include "rates_reader.h"

namespace {

void ReadAll(const char *name, const char *base) {
    ecbrates::EcbInstance instance{};
    std::memcpy(instance.base, base, 3);
    if (HTTPClntReqFldCreate(&instance.results) != 0)
        return;
    (void)ecbrates::ReadReferenceRates(instance, name, CountryDate{1, "."});
    const std::regex rate("[A-Z]{3} [0-9]{1,14}\\.[0-9]{4} " + std::string(base));
    uint32_t count = 0;
    HTTPClntReqFldCount(instance.results, &count);
    for (uint32_t i = 0; i < count; ++i) {
        char key[256], value[256];
        if (HTTPClntReqFldGetAt(instance.results, i, key, sizeof key, value, sizeof value) != 0 ||
            std::strlen(key) >= ecbrates::kKeySize || std::strlen(value) >= ecbrates::kValueSize)
            std::abort();
        bool special = std::strcmp(key, "Date") == 0 || std::strcmp(key, "ERROR") == 0;
        if (!special && !std::regex_match(value, rate))
            std::abort();
    }
    HTTPClntReqFldDestroy(instance.results);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const char *name = WriteDocumentFile(data, size);
    if (name == nullptr)
        return 0;
    ReadAll(name, "EUR");
    ReadAll(name, "USD");
    return 0;
}
