/*
 * Builds the list of instances a round displays, replacing the values of a failed instance with
 * those of a working one. ShownViews copies each view that is not hidden, asks NeedsStandIn
 * whether its own values may still be shown, and if not lets OkStandIn walk the configured links.
 * The search reads the original views, so hidden instances can lend their values and borrowed
 * values are never lent on.
 */
#include "standin_view.h"

#include <set>

namespace {

const InstanceView *Named(const std::vector<const InstanceView *> &views, const std::string &name) {
    for (const InstanceView *view : views)
        if (view->name == name)
            return view;
    return nullptr;
}

bool NeedsStandIn(const InstanceView &view, unsigned afterSeconds, std::time_t now) {
    if (view.error.empty())
        return false; // ok, or still waiting for its first download
    return view.fields.empty() || now - view.fetched >= static_cast<std::time_t>(afterSeconds);
}

// The first instance along name's stand-ins that is ok; nullptr when none is.
const InstanceView *OkStandIn(const std::vector<const InstanceView *> &views, const OutputSettings &settings,
                              const std::string &name) {
    // Starts with the name itself, so a chain leading back to its start ends as well.
    std::set<std::string> seen{name};
    for (auto link = settings.standIns.find(name); link != settings.standIns.end();
         link = settings.standIns.find(link->second.standin)) {
        if (!seen.insert(link->second.standin).second)
            return nullptr; // a loop is refused with the file; never follow one
        const InstanceView *candidate = Named(views, link->second.standin);
        if (candidate != nullptr && StatusOf(*candidate) == Status::Ok)
            return candidate;
    }
    return nullptr;
}

} // namespace

std::vector<InstanceView> ShownViews(const std::vector<const InstanceView *> &views, const OutputSettings &settings,
                                     std::time_t now) {
    std::vector<InstanceView> shown;
    for (const InstanceView *view : views) {
        if (settings.hidden.count(view->name) != 0)
            continue;
        // A copy, so a substitution leaves the caller's views as they were.
        shown.push_back(*view);
        auto link = settings.standIns.find(view->name);
        if (link == settings.standIns.end() || !NeedsStandIn(*view, link->second.afterSeconds, now))
            continue;
        if (const InstanceView *standIn = OkStandIn(views, settings, view->name)) {
            InstanceView &substituted = shown.back();
            // The error is left in place, so an instance without fields turns from Error to Stale
            // once it borrows some. Its module and shortTemplate also stay its own: its own
            // template is expanded with the borrowed fields.
            substituted.fields = standIn->fields;
            substituted.fetched = standIn->fetched;
            substituted.via = standIn->name;
        }
    }
    return shown;
}
