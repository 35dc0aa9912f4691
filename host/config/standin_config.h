// The stand-ins of a configuration: "standin = OTHER" names the instance
// whose values show in this one's place while this one fails. The links
// are checked once, when the file is read: each names another section of
// the file, and following them never comes back to where it started.
#pragma once

#include <string>
#include <vector>

#include "config.h"

// False with "FILE:LINE: ..." in *error for a stand-in that is no section
// of the file, the instance itself, or a link of a loop.
[[nodiscard]] bool CheckStandIns(const std::vector<InstanceConfig> &instances, std::string *error);

// The chosen instances (by name, in the file's order) and every instance
// their stand-ins lead to, the latter marked hidden unless chosen too.
std::vector<InstanceConfig> WithStandIns(const std::vector<InstanceConfig> &all,
                                         const std::vector<std::string> &chosen);
