// Loadable modules and path information.
#include "syslayer.h"

uint32_t SysModuleLoad(const char *name, uint32_t *module) {
    // No buffer is passed for the name of a module that failed to load; the caller learns only 1
    // or 0.
    return DosLoadModule(nullptr, 0, name, module) == NO_ERROR ? 1 : 0;
}

// Returns the system's code, so 0 means success here, unlike in SysModuleLoad and SysModuleProc.
uint32_t SysModuleFree(uint32_t module) { return DosFreeModule(module); }

uint32_t SysModuleProc(uint32_t module, uint32_t ordinal, void (**procedure)(void)) {
    return DosQueryProcAddr(module, ordinal, nullptr, procedure) == NO_ERROR ? 1 : 0;
}

uint32_t SysPathKind(const char *path) {
    FILESTATUS3L status{};
    // A path that cannot be queried and a read-only one both give 0.
    if (DosQueryPathInfo(path, FIL_STANDARDL, &status, sizeof status) != NO_ERROR)
        return 0;
    if ((status.attrFile & FILE_READONLY) != 0)
        return 0;
    return (status.attrFile & FILE_DIRECTORY) != 0 ? 2 : 1;
}
