/*
 * Gives modules a table of plain functions for translation, the time of day, temporary file names
 * and temperature conversion. The functions take no context argument, so HostServicesFor must set
 * the shared directory before a module asks for a file name. A failed request leaves its reason in
 * a thread-local string, which InstanceSet::update empties before the module's Update and takes
 * right after it on the same thread.
 */
#include "host_services.h"

#include <atomic>
#include <ctime>

#include "text.h"
#include "translation.h"

namespace {

TempDirectory *g_directory = nullptr; // the services carry no context
// Slot 2 runs inside an Update, on the thread of that instance.
thread_local std::string t_folderFailure;
// Atomic, so instances updating on different threads never draw the same number; a refused name
// uses one up too.
std::atomic<uint32_t> g_nextName{0};

uint32_t Translate(const char *text, char *out, uint32_t size) { return TranslateText(text, out, size); }

void TimeOfDayNow(TimeOfDay *now) {
    time_t seconds = time(nullptr);
    tm local{};
    // localtime_r fills the caller's own tm, while localtime shares one between threads.
    if (localtime_r(&seconds, &local) == nullptr) {
        now->minute = 0;
        now->hour = 0;
        return;
    }
    now->minute = static_cast<uint32_t>(local.tm_min);
    now->hour = static_cast<uint32_t>(local.tm_hour);
}

uint32_t TempFileName(char *out, uint32_t size) {
    if (g_directory == nullptr || out == nullptr || size == 0)
        return 0;
    std::string why;
    if (!g_directory->ensure(&why)) {
        t_folderFailure = why;
        return 0;
    }
    std::string directory = g_directory->path();
    if (directory.empty()) {
        t_folderFailure = HostText("the temporary folder is gone");
        return 0;
    }
    char name[512];
    std::size_t length = TextFormat(name, sizeof name, "%s/download-%u.tmp", directory.c_str(),
                                    static_cast<unsigned>(g_nextName.fetch_add(1) + 1));
    // The first test counts the terminator; the second refuses a text that fills name, since it
    // may have been cut.
    if (length + 1 > size || length + 1 >= sizeof name) {
        // A name cut to fit would point somewhere else.
        char why[160];
        TextFormat(why, sizeof why, HostText("the temporary folder's path is too long: %zu bytes"), directory.size());
        t_folderFailure = why;
        return 0;
    }
    TextCopy(out, size, name);
    return 1;
}

int32_t DisplayTemperature(int32_t celsius) { return CelsiusToFahrenheit(celsius); }

HostServices g_services = {Translate, TimeOfDayNow, TempFileName, nullptr, DisplayTemperature};

} // namespace

int32_t CelsiusToFahrenheit(int32_t celsius) {
    int64_t ninths = static_cast<int64_t>(celsius) * 9;
    int64_t degrees = ninths / 5; // toward zero
    int64_t rest = ninths % 5;    // -4..4; a fifth is never a half, so no ties
    // 1 degree gives 9 / 5 = 1 rest 4, so 2, then 34 (exactly 33.8).
    if (rest >= 3)
        ++degrees;
    else if (rest <= -3)
        --degrees;
    degrees += 32;
    if (degrees > INT32_MAX)
        return INT32_MAX;
    if (degrees < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(degrees);
}

std::string TakeTempFolderFailure() {
    std::string failure;
    failure.swap(t_folderFailure);
    return failure;
}

const HostServices *HostServicesFor(TempDirectory &directory) {
    g_directory = &directory;
    return &g_services;
}
