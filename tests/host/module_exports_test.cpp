// What a module built with add_plugin exports: exactly the contract's names
// (nothing of its internals, nor of the frame and layers linked into it),
// and a ModuleExports table that binds every entry point by ordinal.
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "plugin.h"

namespace {

// Names of the defined dynamic symbols, by nm.
std::set<std::string> ExportedNames(const std::string &module) {
    std::set<std::string> names;
    std::string command = std::string(NM_PATH) + " -D --defined-only " + module;
    std::FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        // AddressSanitizer adds an ODR indicator beside each exported global.
        if (fields >> address >> type >> name && name.rfind("__odr_asan", 0) != 0)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

const std::vector<std::string> kEntryPoints = {"InitModule", "DoneModule", "GetInfo", "Init",
                                               "Done",       "Store",      "GetResult", "Update"};

struct ModuleCase {
    const char *name;
    const char *path;
    uint32_t firstOrdinal; // 10, or 12 for a module without InitModule / DoneModule
};

void PrintTo(const ModuleCase &c, std::ostream *out) { *out << c.name; }

class ModuleExports : public testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleExports, NmShowsTheContract) {
    std::set<std::string> expected = {MODULE_EXPORTS_SYMBOL};
    for (std::size_t i = GetParam().firstOrdinal - 10; i < kEntryPoints.size(); ++i)
        expected.insert(kEntryPoints[i]);
    EXPECT_EQ(ExportedNames(GetParam().path), expected);
}

TEST_P(ModuleExports, BindsByOrdinal) {
    void *module = dlopen(GetParam().path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto *table = static_cast<const ModuleExportTable *>(dlsym(module, MODULE_EXPORTS_SYMBOL));
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->description, "@#Morvane:0.1.1#@ weather plugin");
    ASSERT_EQ(table->count, 18 - GetParam().firstOrdinal);
    for (uint32_t i = 0; i < table->count; ++i) {
        const ModuleOrdinal &entry = table->entries[i];
        uint32_t ordinal = GetParam().firstOrdinal + i;
        SCOPED_TRACE(ordinal);
        EXPECT_EQ(entry.ordinal, ordinal);
        EXPECT_EQ(entry.name, kEntryPoints[ordinal - 10]);
        EXPECT_EQ(reinterpret_cast<void *>(entry.proc), dlsym(module, kEntryPoints[ordinal - 10].c_str()))
            << "ordinal " << ordinal << " is not " << kEntryPoints[ordinal - 10];
    }
    dlclose(module);
}

const ModuleCase kModules[] = {
    {"WithModuleInit", FAKE_FEED, 10},
    {"WithoutModuleInit", FAKE_FEED_NOINIT, 12},
    {"Ratefeed", RATEFEED_PLUGIN, 10},
};

INSTANTIATE_TEST_SUITE_P(Modules, ModuleExports, testing::ValuesIn(kModules),
                         [](const testing::TestParamInfo<ModuleCase> &info) { return info.param.name; });

} // namespace
