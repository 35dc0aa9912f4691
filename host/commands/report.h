// What "infohost info MODULE" prints.
#pragma once

#include <string>

#include "known_modules.h"
#include "plugin.h"

// The module's own information, the description text of its table (which
// may be nullptr) and, for a module infohost knows, its settings, fields
// and an example section.
std::string InfoText(const std::string &name, const PluginInfo &info, const ModuleExportTable *table,
                     const KnownModule *known);
