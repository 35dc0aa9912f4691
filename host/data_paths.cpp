/*
 * Locates the data installed around the running program, by paths relative to the directory of its
 * executable, which Linux shows through /proc/self/exe.
 */
#include "data_paths.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string BesideExecutable(const char *relative) {
    std::string dir = ExecutableDirectory();
    // An empty result is passed on; joined to it, the path would depend on the working directory.
    if (dir.empty())
        return std::string();
    // Works on the text alone, so the result need not exist.
    return (fs::path(dir) / relative).lexically_normal().string();
}

} // namespace

std::string ExecutableDirectory() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || !exe.is_absolute())
        return std::string();
    return exe.parent_path().string();
}

std::string CatalogDirectory() { return BesideExecutable("../share/locale"); }

std::string DemoDocumentDirectory() { return BesideExecutable("../share/infohost/demo"); }

std::string DemoConfigPath() { return BesideExecutable("../share/infohost/demo.ini"); }
