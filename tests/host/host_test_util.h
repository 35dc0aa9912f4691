// What the infohost tests share: a scratch directory per test (the host's
// runtime and temporary directory, config files, the fake module's trace)
// and readers of the host's output.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace hosttest {

namespace fs = std::filesystem;
using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The lines of text (without their line feeds).
inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The objects of the json format, one per line.
inline std::vector<nlohmann::json> JsonLines(const std::string &text) {
    std::vector<nlohmann::json> objects;
    for (const std::string &line : Lines(text)) {
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << "not JSON: " << line;
        objects.push_back(value);
    }
    return objects;
}

// The fields of one json-format object.
inline Fields FieldsOf(const nlohmann::json &object) {
    Fields fields;
    if (object.contains("fields"))
        for (const auto &pair : object["fields"])
            fields.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    return fields;
}

inline std::string Value(const Fields &fields, const std::string &key) {
    for (const auto &[k, v] : fields)
        if (k == key)
            return v;
    return "(absent)";
}

class Scratch : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "infohost-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // A program a bar started may still be ending (and removing its private
    // folder in dir) when the test is done: the removal is tried again for
    // a while before it counts as a failure.
    void TearDown() override {
        std::error_code failed;
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (fs::remove_all(dir, failed) != static_cast<std::uintmax_t>(-1) && !failed)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "cannot remove " << dir << ": " << failed.message();
    }

    std::vector<std::string> env() const {
        return {"XDG_RUNTIME_DIR=" + dir.string(), "TMPDIR=" + dir.string(),
                "XDG_CONFIG_HOME=" + (dir / "config").string(), "FAKE_FEED_TRACE=" + trace().string(),
                "LC_ALL=C", "TZ=UTC"};
    }
    fs::path trace() const { return dir / "trace"; }
    // Entries infohost left in its runtime directory.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("infohost-", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path config(const std::string &text) const {
        fs::path path = dir / "config.ini";
        WriteFile(path, text);
        return path;
    }

    fs::path dir;
};

} // namespace hosttest
