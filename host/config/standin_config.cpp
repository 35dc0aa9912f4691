#include "standin_config.h"


#include <algorithm>
#include <set>

namespace {

// The result points into the vector passed in, so it holds only while that vector is left
// unchanged.
const InstanceConfig *Named(const std::vector<InstanceConfig> &instances, const std::string &name) {
    for (const InstanceConfig &instance : instances)
        if (SameInstanceName(instance.name, name))
            return &instance;
    return nullptr;
}

} // namespace

bool CheckStandIns(const std::vector<InstanceConfig> &instances, std::string *error) {
    for (const InstanceConfig &instance : instances) {
        if (instance.standin.empty())
            continue;
        std::string where = instance.standinOrigin + ": [" + instance.name + "] standin = " + instance.standin;
        if (instance.standin == instance.name) {
            *error = where + ": an instance cannot stand in for itself";
            return false;
        }
        if (Named(instances, instance.standin) == nullptr) {
            *error = where + ": the file has no instance [" + instance.standin + "]";
            return false;
        }
        std::string chain = instance.name;
        std::set<std::string> seen{instance.name};
        // A link to a missing section ends the walk here; it is reported when the outer loop comes
        // to the instance that has it.
        for (const InstanceConfig *next = Named(instances, instance.standin); next != nullptr;
             next = next->standin.empty() ? nullptr : Named(instances, next->standin)) {
            chain += " -> " + next->name;
            // The loop need not contain the starting instance: with A to B, B to C and C to B, the
            // walk from A fails at the second B with the chain "A -> B -> C -> B".
            if (!seen.insert(next->name).second) {
                *error = where + ": the stand-ins make a loop (" + chain + ")";
                return false;
            }
        }
    }
    return true;
}

std::vector<InstanceConfig> WithStandIns(const std::vector<InstanceConfig> &all,
                                         const std::vector<std::string> &chosen) {
    // Instance names compare regardless of case, as the file's sections do.
    auto isChosen = [&chosen](const std::string &name) {
        return std::any_of(chosen.begin(), chosen.end(),
                           [&name](const std::string &c) { return SameInstanceName(c, name); });
    };
    std::set<std::string> needed;
    for (const InstanceConfig &instance : all) {
        if (!isChosen(instance.name))
            continue;
        for (const InstanceConfig *next = &instance; next != nullptr && !next->standin.empty();) {
            next = Named(all, next->standin);
            // A name already in the set had its own links followed before, so stopping loses
            // nothing.
            if (next == nullptr || !needed.insert(next->name).second)
                break; // checked when the file was read; a loop ends here all the same
        }
    }
    std::vector<InstanceConfig> run;
    for (const InstanceConfig &instance : all) {
        if (isChosen(instance.name)) {
            run.push_back(instance);
        } else if (needed.count(instance.name) != 0) {
            run.push_back(instance);
            // Only the copy is marked; the caller's list keeps its instances as they were.
            run.back().hidden = true;
        }
    }
    return run;
}
