// How long the second providers' readers take on the sample documents of
// tests/fixtures, each beside the least its library does with the same
// file: ecbrates' reader (cross rates in exact decimals into the result
// list) beside pugixml's own load ("Pugixml/ecbrates"), metarfeed's and
// metnocast's beside nlohmann-json's own parse ("Nlohmann/<name>").
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#include "reader_baselines.h"
#include "ecb_instance.h"
#include "ecshttp.h"
#include "forecast_reader.h"
#include "metar_instance.h"
#include "metno_instance.h"
#include "rates_reader.h"
#include "reply_reader.h"

namespace {

// Every currency of the document, worked out in dollars.
void ReadEcbrates(benchmark::State &state, const std::string &path) {
    // One zero-initialised instance and one field list serve all passes, so creating them stays
    // outside the timed loop.
    ecbrates::EcbInstance instance{};
    std::memcpy(instance.base, "USD", 4);
    if (HTTPClntReqFldCreate(&instance.results) != 0) {
        state.SkipWithError("no field list");
        return;
    }
    for (auto _ : state) {
        // Each pass starts from an empty list, not from the fields of the pass before; the
        // clearing is therefore part of the measured time.
        HTTPClntReqFldClear(instance.results);
        benchmark::DoNotOptimize(ecbrates::ReadReferenceRates(instance, path.c_str(), CountryDate{1, "."}));
    }
    uint32_t count = 0;
    HTTPClntReqFldCount(instance.results, &count);
    // Because of the clearing, this is the last pass's count: 28 fields mark the run as failed, 29
    // let it stand. The list is destroyed either way.
    if (count < 29)
        state.SkipWithError("the rates gave too few fields");
    HTTPClntReqFldDestroy(instance.results);
}

// The document is built anew inside the loop, so freeing the parsed tree is timed along with
// loading it.
void PugixmlLoad(benchmark::State &state, const std::string &path) {
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path.c_str()).status);
    }
}

void ReadMetarfeed(benchmark::State &state, const std::string &path) {
    metarfeed::MetarInstance instance{};
    std::memcpy(instance.codes[0], "EDDB", 5);
    std::memcpy(instance.codes[1], "KJFK", 5);
    // Must match the slots filled above, 0 and 1, each copied with its terminator.
    instance.codeCount = 2;
    for (auto _ : state) {
        metarfeed::ReadMetarReply(instance, path.c_str(), CountryDate{1, "."});
        benchmark::DoNotOptimize(instance.recordCount);
    }
    // Checked after the loop, outside the measured time; one record for the two stations is a
    // failure too.
    if (instance.recordCount != 2)
        state.SkipWithError("the reports gave no records");
}

void ReadMetnocast(benchmark::State &state, const std::string &path) {
    metnocast::MetnoInstance instance{};
    // Zero-initialised, both limits would be 0, so they are raised to the module's maximum.
    instance.days = metnocast::kMaxDays;
    instance.hours = metnocast::kMaxHours;
    for (auto _ : state) {
        metnocast::ReadForecast(instance, path.c_str(), CountryDate{1, "."});
        benchmark::DoNotOptimize(instance.recordCount);
    }
    if (instance.recordCount == 0)
        state.SkipWithError("the forecast gave no records");
}

} // namespace

// Initialize takes the library's own flags out of argv before the run. Both rows of a pair get the
// same path, so each reader and its baseline work on the same file.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    std::string rates = FixturePath("ecbrates/eurofxref-daily.xml");
    benchmark::RegisterBenchmark("XmlReader/ecbrates", ReadEcbrates, rates);
    benchmark::RegisterBenchmark("Pugixml/ecbrates", PugixmlLoad, rates);
    std::string reports = FixturePath("metarfeed/metar.json");
    benchmark::RegisterBenchmark("JsonReader/metarfeed", ReadMetarfeed, reports);
    benchmark::RegisterBenchmark("Nlohmann/metarfeed", NlohmannParse, reports);
    std::string forecast = FixturePath("metnocast/compact.json");
    benchmark::RegisterBenchmark("JsonReader/metnocast", ReadMetnocast, forecast);
    benchmark::RegisterBenchmark("Nlohmann/metnocast", NlohmannParse, forecast);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
