// The description text and the ordinal table every module exports.
// MODULE_NO_INIT is defined for modules without InitModule / DoneModule.
#include "export.h"
#include "plugin.h"

namespace {

template <typename F>
void (*proc(F f))(void) {
    return reinterpret_cast<void (*)(void)>(f);
}

const ModuleOrdinal entries[] = {
#ifndef MODULE_NO_INIT
    {10, "InitModule", proc(&InitModule)},
    {11, "DoneModule", proc(&DoneModule)},
#endif
    {12, "GetInfo", proc(&GetInfo)},
    {13, "Init", proc(&Init)},
    {14, "Done", proc(&Done)},
    {15, "Store", proc(&Store)},
    {16, "GetResult", proc(&GetResult)},
    {17, "Update", proc(&Update)},
};

} // namespace

PLUGIN_EXPORT const ModuleExportTable ModuleExports = {
    "@#Morvane:0.1.1#@ weather plugin",
    sizeof entries / sizeof entries[0],
    entries,
};
