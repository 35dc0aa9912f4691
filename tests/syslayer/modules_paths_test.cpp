// Modules by ordinal on built plug-ins, and the kinds of paths.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os2api.h"
#include "syslayer.h"

namespace {

// Loads built shared libraries through the layer and the Dos calls, checks what is found by
// ordinal, by name and along the search path, and then checks how paths are classified and
// described. Results are compared with an independent source where there is one, dlsym for entry
// points and stat for a file's size. Checks that need a changed search path or fewer privileges
// run in a death-test child, where a helper's count of failures becomes the exit code and 0 means
// success. Loads are counted, so a successful load needs a free of its own.
TEST(SysModuleProc, FindsEntryPointsByOrdinalInABuiltPlugin) {
    uint32_t module = 0;
    ASSERT_EQ(SysModuleLoad(SIXCAST_PLUGIN, &module), 1u);
    // RTLD_NOLOAD returns a handle only for a library that is already loaded, so a non-null result
    // proves that SysModuleLoad really loaded it. It also adds a reference, which the dlclose
    // below gives back.
    void *library = dlopen(SIXCAST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const char *names[] = {"InitModule", "DoneModule", "GetInfo", "Init", "Done", "Store", "GetResult", "Update"};
    // The name for an ordinal is at ordinal - 10: 10 is InitModule and 17, the last of the eight,
    // is Update.
    for (uint32_t ordinal = 10; ordinal <= 17; ++ordinal) {
        void (*procedure)(void) = nullptr;
        ASSERT_EQ(SysModuleProc(module, ordinal, &procedure), 1u) << ordinal;
        EXPECT_EQ(reinterpret_cast<void *>(procedure), dlsym(library, names[ordinal - 10])) << ordinal;
    }
    void (*procedure)(void) = nullptr;
    // One past the last ordinal. The layer answers a plain 0, while the Dos call below tells the
    // reason.
    EXPECT_EQ(SysModuleProc(module, 18, &procedure), 0u);
    EXPECT_EQ(DosQueryProcAddr(module, 18, nullptr, &procedure), static_cast<APIRET>(ERROR_INVALID_ORDINAL));
    dlclose(library);
    EXPECT_EQ(SysModuleFree(module), 0u);
}

// A missing entry must neither shift nor hide the ones after it: ordinal 10 fails and 12 still
// answers.
TEST(SysModuleProc, AModuleWithoutInitHasNoOrdinalTen) {
    uint32_t module = 0;
    ASSERT_EQ(SysModuleLoad(OBSFEED_PLUGIN, &module), 1u);
    void (*procedure)(void) = nullptr;
    EXPECT_EQ(SysModuleProc(module, 10, &procedure), 0u);
    EXPECT_EQ(SysModuleProc(module, 12, &procedure), 1u);
    EXPECT_EQ(SysModuleFree(module), 0u);
}

TEST(DosLoadModule, ErrorsHandlesAndNames) {
    char failed[8] = "";
    HMODULE module = 0;
    EXPECT_EQ(DosLoadModule(failed, sizeof failed, "/no/such/module.so", &module), static_cast<APIRET>(ERROR_FILE_NOT_FOUND));
    // Eight bytes hold seven characters and the terminator.
    EXPECT_STREQ(failed, "/no/suc") << "the failing name, cut to the buffer";
    // Three failures are told apart: a path that does not exist, a file that exists but is no
    // shared library, and a name without a slash that the loader cannot find.
    EXPECT_EQ(DosLoadModule(nullptr, 0, SYSLAYER_TEST_SOURCE_DIR "/CMakeLists.txt", &module),
              static_cast<APIRET>(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(DosLoadModule(nullptr, 0, "libno-such-module.so", &module), static_cast<APIRET>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(SysModuleLoad("/no/such/module.so", &module), 0u);

    // Loaded twice: one handle, two frees.
    HMODULE first = 0, second = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, OBSFEED_PLUGIN, &first), NO_ERROR);
    ASSERT_EQ(DosLoadModule(nullptr, 0, OBSFEED_PLUGIN, &second), NO_ERROR);
    EXPECT_EQ(first, second);
    void (*procedure)(void) = nullptr;
    EXPECT_EQ(DosQueryProcAddr(first, 0, "GetInfo", &procedure), NO_ERROR) << "by name";
    EXPECT_EQ(DosQueryProcAddr(first, 0, "NoSuchName", &procedure), static_cast<APIRET>(ERROR_PROC_NOT_FOUND));
    // Both loads gave the same handle, so freeing first twice uses up both. The entry point still
    // answers after one free, and the third free finds an invalid handle.
    EXPECT_EQ(DosFreeModule(first), NO_ERROR);
    EXPECT_EQ(DosQueryProcAddr(first, 12, nullptr, &procedure), NO_ERROR) << "one load is left";
    EXPECT_EQ(DosFreeModule(first), NO_ERROR);
    EXPECT_EQ(DosFreeModule(first), static_cast<APIRET>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(DosQueryProcAddr(first, 12, nullptr, &procedure), static_cast<APIRET>(ERROR_INVALID_HANDLE));
}

// The folder a module loaded by its bare name came from (its
// SearchModuleFolder), 0 when it did not load, -1 when it has no such entry.
int FolderOf(const char *name) {
    uint32_t module = 0;
    if (SysModuleLoad(name, &module) != 1)
        return 0;
    void (*procedure)(void) = nullptr;
    // Stays -1 when the module loads but lacks the entry, which keeps that apart from 0 for a
    // module that did not load.
    int folder = -1;
    if (DosQueryProcAddr(module, 0, "SearchModuleFolder", &procedure) == NO_ERROR)
        folder = reinterpret_cast<int (*)()>(procedure)();
    // Freed only after the call, since the function's code may be unmapped with the module. The
    // result is a plain int and stays valid.
    SysModuleFree(module);
    return folder;
}

// 0 when every bare name is found where the search order puts it.
int CheckBareNames(bool withLibraryPath) {
    struct Case {
        const char *name;
        int folder;
    } cases[] = {
        {"search_module", withLibraryPath ? 1 : 2}, // LD_LIBRARY_PATH comes before the run path
        {"runpath_module", 3},
        {"no_such_module", 0},
    };
    // Failures are counted and printed to stderr, not asserted, because this also runs in a
    // death-test child, whose parent sees just the exit code and stderr.
    int failures = 0;
    for (const Case &c : cases) {
        int folder = FolderOf(c.name);
        if (folder != c.folder) {
            std::fprintf(stderr, "%s: folder %d, expected %d\n", c.name, folder, c.folder);
            ++failures;
        }
    }
    HMODULE module = 0;
    char failed[32] = "";
    // The 14 characters of the name fit the 32-byte buffer, so the whole name is compared, not a
    // cut one.
    if (DosLoadModule(failed, sizeof failed, "no_such_module", &module) != ERROR_MOD_NOT_FOUND ||
        std::string(failed) != "no_such_module") {
        std::fprintf(stderr, "a bare name found nowhere is not ERROR_MOD_NOT_FOUND with its name\n");
        ++failures;
    }
    return failures;
}

// A bare module name is NAME.so in the first folder of the library search
// path that holds it: LD_LIBRARY_PATH (as the process started with it, so
// a child is started with it set), then the program's run path.
TEST(SysModuleLoad, FindsABareNameAlongTheLibrarySearchPath) {
    // Checked in this process only when the variable is unset or empty, as other folders would
    // change the expected order. The child re-runs this test with the variable set and so skips
    // this block.
    if (const char *set = std::getenv("LD_LIBRARY_PATH"); set == nullptr || std::strcmp(set, "") == 0) {
        EXPECT_EQ(CheckBareNames(false), 0);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child is a new process, its loader reads the variable
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string previous = std::getenv("LD_LIBRARY_PATH") != nullptr ? std::getenv("LD_LIBRARY_PATH") : "";
    setenv("LD_LIBRARY_PATH", SEARCH_MODULE_DIR "/libpath", 1);
    EXPECT_EXIT(std::exit(CheckBareNames(true)), testing::ExitedWithCode(0), "");
    if (previous.empty())
        unsetenv("LD_LIBRARY_PATH");
    else
        setenv("LD_LIBRARY_PATH", previous.c_str(), 1);
    // A name with a dot or a slash is the loader's as it stands.
    uint32_t module = 0;
    EXPECT_EQ(SysModuleLoad("search_module.so", &module), 0u) << "not on the loader's own path";
    ASSERT_EQ(SysModuleLoad(SEARCH_MODULE_DIR "/libpath/search_module.so", &module), 1u);
    EXPECT_EQ(SysModuleFree(module), 0u);
}

TEST(DosQueryProcAddr, AModuleWithoutAnOrdinalTableAnswersByNameOnly) {
    HMODULE module = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, NO_TABLE_LIBRARY, &module), NO_ERROR);
    void (*procedure)(void) = nullptr;
    EXPECT_EQ(DosQueryProcAddr(module, 1, nullptr, &procedure), static_cast<APIRET>(ERROR_INVALID_ORDINAL));
    EXPECT_EQ(DosQueryProcAddr(module, 0, "sock_init", &procedure), NO_ERROR);
    EXPECT_NE(procedure, nullptr);
    // With ordinal 0 the name is what counts, and here it is null, so nothing is asked for: a bad
    // parameter, not a bad ordinal.
    EXPECT_EQ(DosQueryProcAddr(module, 0, nullptr, &procedure), static_cast<APIRET>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DosFreeModule(module), NO_ERROR);
}

// The kinds, checked as a user without privileges (a privileged one may
// write whatever the permission bits say): 0 when the child exits normally.
int CheckPathKinds() {
    // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char folder[] = "/tmp/pathkindXXXXXX";
    // The setup codes 10 and 11, and 20 in the test below, lie above the six failures that the
    // cases can produce, so the exit code tells what went wrong.
    if (mkdtemp(folder) == nullptr)
        return 10;
    const std::string base = folder;
    const std::string writable = base + "/writable", readOnly = base + "/readonly";
    const std::string lockedDir = base + "/locked";
    std::FILE *a = std::fopen(writable.c_str(), "w");
    std::FILE *b = std::fopen(readOnly.c_str(), "w");
    if (a == nullptr || b == nullptr || mkdir(lockedDir.c_str(), 0555) != 0 || chmod(readOnly.c_str(), 0444) != 0)
        return 11;
    std::fclose(a);
    std::fclose(b);
    // Kind 2 is a writable directory, 1 a writable file and 0 everything else, including a
    // directory that exists but has mode 0555.
    struct Case {
        std::string path;
        uint32_t kind;
    } cases[] = {
        {base, 2}, {writable, 1}, {readOnly, 0}, {lockedDir, 0}, {base + "/missing", 0}, {"", 0},
    };
    int failures = 0;
    for (const Case &c : cases) {
        uint32_t kind = SysPathKind(c.path.c_str());
        if (kind != c.kind) {
            std::fprintf(stderr, "%s: kind %u, expected %u\n", c.path.c_str(), kind, c.kind);
            ++failures;
        }
    }
    // The contents go before the folder, since rmdir removes only empty directories.
    chmod(lockedDir.c_str(), 0755);
    rmdir(lockedDir.c_str());
    unlink(readOnly.c_str());
    unlink(writable.c_str());
    rmdir(folder);
    return failures;
}

// Runs in a child because a process that gives up root cannot take it back for later tests. The
// group is changed before the user, as setgid needs the privilege that setuid gives up.
TEST(SysPathKind, DirectoryWritableFileReadOnlyAndMissing) {
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::exit(20);
            std::exit(CheckPathKinds());
        },
        testing::ExitedWithCode(0), "");
}

TEST(DosQueryPathInfo, LevelsAndSizes) {
    FILESTATUS3L status{};
    EXPECT_EQ(DosQueryPathInfo("/", 1, &status, sizeof status), static_cast<APIRET>(ERROR_INVALID_LEVEL));
    // 31 is one byte less than the 32 accepted below, so the size check is tested right at its
    // edge.
    EXPECT_EQ(DosQueryPathInfo("/", FIL_STANDARDL, &status, 31), static_cast<APIRET>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(DosQueryPathInfo("/no/such/path", FIL_STANDARDL, &status, 32), static_cast<APIRET>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(DosQueryPathInfo(SYSLAYER_TEST_SOURCE_DIR "/CMakeLists.txt", FIL_STANDARDL, &status, 32), NO_ERROR);
    struct stat st{};
    ASSERT_EQ(stat(SYSLAYER_TEST_SOURCE_DIR "/CMakeLists.txt", &st), 0);
    const int64_t size = status.cbFile; // a packed field: read by value, never by reference
    EXPECT_EQ(size, st.st_size);
    EXPECT_EQ(status.attrFile & FILE_DIRECTORY, 0u);
    // The date is packed as seven bits of year, four of month and five of day, so shifting by 9
    // leaves the year: 2024 is stored as 44, and 44 is at least 40.
    EXPECT_GE(status.fdateLastWrite.value >> 9, 2020u - 1980u) << "years since 1980";
}

} // namespace
