// How long the readers take on a realistic document: the decoded METAR
// report in memory, the rp5 forecast and the daily forecast from a file,
// each including the field-list or XML work it does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "daily_reader.h"
#include "ecshttp.h"
#include "forecast_reader.h"
#include "instance.h"
#include "plugin.h"
#include "report_reader.h"
#include "sixcast_state.h"
#include "word_table.h"

namespace {

std::string FixturePath(const char *relative) {
    return std::string(BENCH_FIXTURE_DIR) + "/" + relative;
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void DecodedReport(benchmark::State &state) {
    const std::string report = ReadFile(FixturePath("obsfeed/KDEN.TXT"));
    if (report.empty() || report.size() >= 4096) {
        state.SkipWithError("the report fixture is missing or too long");
        return;
    }
    ObsInstance station{};
    if (HTTPClntReqFldCreate(&station.results) != 0) {
        state.SkipWithError("no field list");
        return;
    }
    char body[4096];
    for (auto _ : state) {
        std::memcpy(body, report.data(), report.size() + 1); // the reader writes into the body
        HTTPClntReqFldClear(station.results);
        ResetTemperatures(&station);
        obsfeed::ReadDecodedReport(&station, body);
        benchmark::DoNotOptimize(station.temperatureC);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * report.size()));
    HTTPClntReqFldDestroy(station.results);
}
BENCHMARK(DecodedReport);

void ForecastDocument(benchmark::State &state) {
    static const HostServices host{}; // no translation: the English words
    sixcast::MakeWordTable(&host);
    const std::string path = FixturePath("sixcast/forecast.xml");
    sixcast::SixcastInstance instance{};
    for (auto _ : state) {
        sixcast::ReadForecastDocument(&instance, path.c_str());
        benchmark::DoNotOptimize(instance.recordCount);
    }
    if (instance.recordCount == 0)
        state.SkipWithError("the forecast fixture gave no records");
    sixcast::FreeWordTable();
}
BENCHMARK(ForecastDocument);

void DailyForecast(benchmark::State &state) {
    const std::string path = std::string(BENCH_DEMO_DIR) + "/auto/wui/geo/ForecastXML/index.xml";
    daycast::DaycastInstance instance{}; // no host: the conditions as read
    for (auto _ : state) {
        daycast::ReadDailyForecast(&instance, path.c_str());
        benchmark::DoNotOptimize(instance.dayCount);
    }
    if (instance.dayCount == 0)
        state.SkipWithError("the sample forecast gave no days");
}
BENCHMARK(DailyForecast);

} // namespace

BENCHMARK_MAIN();
