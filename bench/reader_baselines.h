// What the reader benchmarks hold each module's reader against: the
// sample documents' path, and the least its library does with the same
// file (nlohmann-json's own parse).
#pragma once

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

inline std::string FixturePath(const char *relative) {
    return std::string(BENCH_FIXTURE_DIR) + "/" + relative;
}

// nlohmann-json's own parse of the file.
inline void NlohmannParse(benchmark::State &state, const std::string &path) {
    for (auto _ : state) {
        std::FILE *file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("the reply cannot be opened");
            return;
        }
        nlohmann::json reply = nlohmann::json::parse(file, nullptr, false);
        std::fclose(file);
        benchmark::DoNotOptimize(reply.size());
    }
}
