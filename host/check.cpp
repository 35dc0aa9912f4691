#include "check.h"

#include <cstdio>

#include "host_services.h"
#include "instances.h"
#include "run_loop.h"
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
        if (!one.start({instance}, baseDir, HostServicesFor(unused), &error, &code)) {
            std::fprintf(stderr, "infohost: %s\n", error.c_str());
            if (result == kExitOk)
                result = code;
        }
    } // Done and DoneModule as each set goes
    if (result != kExitOk)
        return result;
    std::size_t n = config.instances.size();
    char shared[160];
    if (config.network.shareSeconds == 0)
        TextCopy(shared, sizeof shared, HostText("replies are not shared ([network] share = 0)"));
    else
        std::snprintf(shared, sizeof shared, HostText("replies are shared for %u s ([network] share)"),
                      static_cast<unsigned>(config.network.shareSeconds));
    std::string text = std::to_string(n) + (n == 1 ? " instance ready\n" : " instances ready\n") + shared + '\n';
    return WriteOutput(text) == 0 ? kExitOk : kExitOutput;
}
