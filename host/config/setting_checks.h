// Warnings about an instance's settings that would otherwise pass in
// silence: a key its module does not read, a value longer than the module
// keeps, a value that is not UTF-8, a template key no field has (the host reads such text as
// windows-1251, and the module gets its bytes as they stand).
#pragma once

#include <string>
#include <vector>

#include "config.h"

// A key of tmpl (given at origin) that no field of a known module with a
// fixed set of fields has: {Temprature} would show nothing.
void CheckTemplateKeys(const InstanceConfig &instance, const std::string &tmpl, const std::string &origin,
                       std::vector<std::string> *warnings);

// Adds one "ORIGIN: [NAME] ..." line per finding to *warnings.
void CheckSettings(const InstanceConfig &instance, std::vector<std::string> *warnings);

// A colour or class rule whose field the instance's module never reports
// (a known module with fixed field names only): one line per rule.
void CheckValueRules(const InstanceConfig &instance, std::vector<std::string> *warnings);
