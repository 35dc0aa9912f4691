// What infohost prints: a module's information and the fields of a list.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plugin.h"

// "short name: ...", ..., and the module description text of table (which
// may be nullptr).
void PrintInfo(std::FILE *out, const PluginInfo &info, const ModuleExportTable *table);

enum class FieldStyle { KeyColonValue, KeyEqualsValue };

// Every field of list as one line; false when the list cannot be walked.
bool PrintFields(std::FILE *out, uint32_t list, FieldStyle style);
