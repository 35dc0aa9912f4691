// How long the readers take on a realistic document: the decoded METAR
// report in memory and each XML reader on its document from a file, each
// including the field-list or XML work it does. Every XML reader runs
// beside pugixml's own load and walk of the same file ("Pugixml/<name>"),
// so bench/reader_ratios can state the reader as a ratio to it; the JSON
// readers of meteocast and alertfeed run beside nlohmann-json's own parse
// of the same file ("Nlohmann/<name>").
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "reader_baselines.h"
#include "alertfeed_state.h"
#include "daily_reader.h"
#include "ecshttp.h"
#include "forecast_reader.h"
#include "instance.h"
#include "meteocast_state.h"
#include "reply_reader.h"
#include "warning_reader.h"
#include "plugin.h"
#include "rates_reader.h"
#include "report_reader.h"
#include "sixcast_state.h"
#include "word_table.h"

namespace {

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

// --- the XML readers, one row per document ---

void ReadSixcast(benchmark::State &state, const std::string &path) {
    static const HostServices host{}; // no translation: the English words
    sixcast::MakeWordTable(&host);
    sixcast::SixcastInstance instance{};
    for (auto _ : state) {
        sixcast::ReadForecastDocument(&instance, path.c_str());
        benchmark::DoNotOptimize(instance.recordCount);
    }
    if (instance.recordCount == 0)
        state.SkipWithError("the forecast fixture gave no records");
    sixcast::FreeWordTable();
}


// pugixml's own work on the same file: load it, then visit every node and
// touch its name and value, as a reader at least does.
void PugixmlLoadAndWalk(benchmark::State &state, const std::string &path) {
    struct Walker : pugi::xml_tree_walker {
        std::size_t bytes = 0;
        bool for_each(pugi::xml_node &node) override {
            bytes += std::strlen(node.name()) + std::strlen(node.value());
            return true;
        }
    };
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) {
            state.SkipWithError("pugixml cannot load the document");
            return;
        }
        Walker walker;
        document.traverse(walker);
        benchmark::DoNotOptimize(walker.bytes);
    }
}

void ReadDaycast(benchmark::State &state, const std::string &path) {
    daycast::DaycastInstance instance{}; // no host: the conditions as read
    for (auto _ : state) {
        daycast::ReadDailyForecast(&instance, path.c_str());
        benchmark::DoNotOptimize(instance.dayCount);
    }
    if (instance.dayCount == 0)
        state.SkipWithError("the sample forecast gave no days");
}

void ReadRatefeed(benchmark::State &state, const std::string &path) {
    RateInstance instance{}; // no codes: every currency
    if (HTTPClntReqFldCreate(&instance.results) != 0) {
        state.SkipWithError("no field list");
        return;
    }
    for (auto _ : state) {
        HTTPClntReqFldClear(instance.results);
        ratefeed::ReadDailyRates(&instance, path.c_str());
    }
    char first[64] = "";
    if (HTTPClntReqFldGet(instance.results, "Australian Dollar", first, sizeof first) != 0)
        state.SkipWithError("the rates fixture gave no currencies");
    HTTPClntReqFldDestroy(instance.results);
}

struct XmlDocument {
    const char *name;    // of the module whose reader it is
    const char *fixture; // under tests/fixtures
    void (*read)(benchmark::State &, const std::string &path);
};

const XmlDocument kXmlDocuments[] = {
    {"sixcast", "sixcast/forecast.xml", ReadSixcast},
    {"daycast", "daycast/nine.xml", ReadDaycast},
    {"ratefeed", "ratefeed/XML_daily_eng.asp", ReadRatefeed},
};

// --- the JSON reader ---

void ReadMeteocast(benchmark::State &state, const std::string &path) {
    meteocast::MeteocastInstance instance{}; // no host: the English words
    instance.days = meteocast::kMaxDays;
    instance.hours = meteocast::kMaxHours; // every hourly step of the sample
    for (auto _ : state) {
        meteocast::ReadForecastReply(&instance, path.c_str());
        benchmark::DoNotOptimize(instance.recordCount);
    }
    if (instance.recordCount == 0)
        state.SkipWithError("the forecast reply gave no records");
}

// alertfeed's readers, on the clock of 2026-12-25 so that the sample's
// warnings are in force.
std::time_t SampleDay(std::time_t *) {
    return 1798156800;
}

void ReadAlertfeed(benchmark::State &state, const std::string &path, alertfeed::Source source) {
    alertfeed::gModule.clock = SampleDay;
    alertfeed::AlertfeedInstance instance{};
    instance.source = source;
    std::snprintf(instance.region, sizeof instance.region, "%s", "DE413");
    for (auto _ : state) {
        if (source == alertfeed::Source::Nws)
            alertfeed::ReadNwsReply(&instance, path.c_str());
        else
            alertfeed::ReadMeteoAlarmReply(&instance, path.c_str());
        benchmark::DoNotOptimize(instance.recordCount);
    }
    if (instance.recordCount < 2)
        state.SkipWithError("the reply gave no warnings");
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    for (const XmlDocument &document : kXmlDocuments) {
        std::string path = FixturePath(document.fixture);
        benchmark::RegisterBenchmark((std::string("XmlReader/") + document.name).c_str(), document.read, path);
        benchmark::RegisterBenchmark((std::string("Pugixml/") + document.name).c_str(), PugixmlLoadAndWalk, path);
    }
    std::string reply = FixturePath("meteocast/forecast.json");
    benchmark::RegisterBenchmark("JsonReader/meteocast", ReadMeteocast, reply);
    benchmark::RegisterBenchmark("Nlohmann/meteocast", NlohmannParse, reply);
    std::string nws = FixturePath("alertfeed/nws_two.json");
    std::string feed = FixturePath("alertfeed/meteoalarm_germany.json");
    benchmark::RegisterBenchmark("JsonReader/alertfeed-nws", ReadAlertfeed, nws, alertfeed::Source::Nws);
    benchmark::RegisterBenchmark("Nlohmann/alertfeed-nws", NlohmannParse, nws);
    benchmark::RegisterBenchmark("JsonReader/alertfeed-meteoalarm", ReadAlertfeed, feed, alertfeed::Source::MeteoAlarm);
    benchmark::RegisterBenchmark("Nlohmann/alertfeed-meteoalarm", NlohmannParse, feed);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
