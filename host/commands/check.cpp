/*
 * Starts each configured instance alone in a throwaway InstanceSet, which ends it again, and turns
 * the outcome into an exit code. Failures go to standard error as they occur, and the first one's
 * code is returned once all have been tried. Only when all of them start does it go on to the
 * routing notes and to the summary on standard output.
 */
#include "check.h"

#include <cstdio>
#include <set>

#include "host_services.h"
#include "instances.h"
#include "known_modules.h"
#include "module_binding.h"
#include "route_hints.h"
#include "standard_output.h"
#include "temp_directory.h"
#include "text.h"
#include "translation.h"

int CheckInstances(const HostConfig &config, const std::string &baseDir) {
    TempDirectory unused; // Init downloads nothing: no temporary names
    int result = kExitOk;
    // Each instance on its own, so that one that fails hides no other.
    for (const InstanceConfig &instance : config.instances) {
        InstanceSet one;
        std::string error;
        int code = kExitOk;
        // The set is destroyed at the end of each pass, so no two exist at once; unused is
        // declared outside the loop and outlives them all.
        if (!one.start({instance}, baseDir, HostServicesFor(unused), &error, &code)) {
            std::fprintf(stderr, "infohost: %s\n", error.c_str());
            // A later failure is still printed but does not replace the code: 3, then 5, returns
            // 3.
            if (result == kExitOk)
                result = code;
        }
    } // Done and DoneModule as each set goes
    if (result != kExitOk)
        return result;
    std::set<std::string> hinted; // one line per module
    for (const InstanceConfig &instance : config.instances) {
        const KnownModule *known = FindKnownModule(ModuleName(instance.module));
        if (known == nullptr || !hinted.insert(known->name).second)
            continue;
        if (std::string hint = RouteHint(*known, config.network); !hint.empty())
            std::fprintf(stderr, "infohost: %s %s\n", HostText("note:"), hint.c_str());
    }
    std::size_t n = config.instances.size();
    std::string ready = n == 1 ? std::string(HostText("1 instance ready"))
                               : Printed(HostText("%zu instances ready"), n);
    char shared[160];
    if (config.network.shareSeconds == 0)
        TextCopy(shared, sizeof shared, HostText("replies are not shared ([network] share = 0)"));
    else
        std::snprintf(shared, sizeof shared, HostText("replies are shared for %u s ([network] share)"),
                      static_cast<unsigned>(config.network.shareSeconds));
    return WriteOutput(ready + "\n" + shared + "\n") == 0 ? kExitOk : kExitOutput;
}
