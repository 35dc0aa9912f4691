// The daily rates reader on any file loaded through libecoxml, every
// currency selected: each field it sets fits the key and value sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document_file.h"
#include "ecshttp.h"
#include "rate_instance.h"
#include "rates_module.h"
#include "rates_reader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    ratefeed::InitModule(nullptr); // no host: names as read, the word "rub"
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const char *name = WriteDocumentFile(data, size);
    if (name == nullptr)
        return 0;
    RateInstance instance{};
    if (HTTPClntReqFldCreate(&instance.results) != 0)
        return 0;
    ratefeed::ReadDailyRates(&instance, name);
    uint32_t count = 0;
    HTTPClntReqFldCount(instance.results, &count);
    for (uint32_t i = 0; i < count; ++i) {
        char key[256], value[256];
        if (HTTPClntReqFldGetAt(instance.results, i, key, sizeof key, value, sizeof value) != 0 ||
            std::strlen(key) >= ratefeed::kKeySize || std::strlen(value) >= ratefeed::kValueSize)
            std::abort();
    }
    HTTPClntReqFldDestroy(instance.results);
    return 0;
}
