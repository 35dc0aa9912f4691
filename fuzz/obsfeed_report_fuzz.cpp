// The decoded report reader on any body the memory cycle can hand it (at
// most 4095 bytes, terminated), and the temperature pair on the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ecshttp.h"
#include "instance.h"
#include "report_reader.h"
#include "temperature_pair.h"

namespace {
constexpr std::size_t kBodySize = 4096;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    char body[kBodySize];
    std::size_t length = size < kBodySize - 1 ? size : kBodySize - 1;
    std::memcpy(body, data, length);
    body[length] = '\0';

    int32_t fahrenheit = 7, celsius = 7;
    if (obsfeed::ParseTemperaturePair(body, &fahrenheit, &celsius) == 0 && (fahrenheit != 7 || celsius != 7))
        std::abort(); // a refused pair must leave both untouched

    ObsInstance station{};
    if (HTTPClntReqFldCreate(&station.results) != 0)
        return 0;
    ResetTemperatures(&station);
    obsfeed::ReadDecodedReport(&station, body);
    HTTPClntReqFldDestroy(station.results);
    return 0;
}
