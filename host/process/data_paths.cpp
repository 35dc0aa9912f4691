/*
 * Derives the paths of shipped files from the target of /proc/self/exe, joining and normalizing
 * them as text. When that link cannot be read, the empty string passes through each function, so
 * callers get empty paths, not relative ones.
 */
#include "data_paths.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string BesideExecutable(const char *relative) {
    std::string dir = ExecutableDirectory();
    if (dir.empty())
        return std::string();
    // From /opt/x/libexec, ../share/locale gives /opt/x/share/locale; the disk is not consulted,
    // so the result may not exist.
    return (fs::path(dir) / relative).lexically_normal().string();
}

} // namespace

std::string ExecutablePath() {
    // Initialized once, even under concurrent first calls; a failed read is kept as well.
    static const std::string path = [] {
        std::error_code error;
        fs::path exe = fs::read_symlink("/proc/self/exe", error);
        return error || !exe.is_absolute() ? std::string() : exe.string();
    }();
    return path;
}

std::string StartedProgramPath() {
    std::string firstStage = BesideExecutable("../bin/infohost");
    std::error_code error;
    // With an error_code, a failed lookup yields false instead of throwing.
    if (!firstStage.empty() && fs::is_regular_file(firstStage, error))
        return firstStage;
    return ExecutablePath();
}

std::string ExecutableDirectory() {
    std::string exe = ExecutablePath();
    return exe.empty() ? exe : fs::path(exe).parent_path().string();
}

std::string CatalogDirectory() { return BesideExecutable("../share/locale"); }

std::string DemoDocumentDirectory() { return BesideExecutable("../share/infohost/demo"); }

std::string DemoConfigPath() { return BesideExecutable("../share/infohost/demo.ini"); }

std::vector<std::string> NotifyLibraryPaths() {
    return {BesideExecutable("../lib/infohost_notify.so"), BesideExecutable("../lib/infohost/infohost_notify.so")};
}

std::vector<std::string> DemoLibraryPaths() {
    return {BesideExecutable("../lib/infohost_demo.so"), BesideExecutable("../lib/infohost/infohost_demo.so")};
}
