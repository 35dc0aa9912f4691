/*
 * Compares each round of views with what was remembered from earlier rounds and returns a
 * notification only for a change. Warnings are remembered by key in a bounded set, while failures
 * and rules keep a small state per instance name. A round goes through observe, which hands each
 * view to the warning, error and crossing checks in that order. announced flattens this memory
 * into strings and recall rebuilds it from them; recall belongs before the first observe, which
 * would otherwise tell the old events again.
 */
#include "notify_events.h"

#include <cstdio>

#include "host_words.h"
#include "translation.h"

namespace {

// Warnings remembered in a run: far more than any place has in force, so
// that only a warning gone for good is forgotten.
constexpr std::size_t kRememberedWarnings = 512;

// One step of fields: those between two "-".
struct Step {
    std::string event, severity, area, from, headline;
};

// Starts with one empty step and opens another at each "-", so every field goes to the last step.
// A key repeated within a step overwrites the earlier value.
std::vector<Step> Warnings(const Fields &fields) {
    std::vector<Step> steps(1);
    for (const auto &[key, value] : fields) {
        Step &step = steps.back();
        if (key == "-")
            steps.emplace_back();
        else if (key == "Event")
            step.event = value;
        else if (key == "Severity")
            step.severity = UntranslatedText(value);
        else if (key == "Area")
            step.area = value;
        else if (key == "From")
            step.from = value;
        else if (key == "Headline")
            step.headline = value;
    }
    // Drops steps that are no warning, including the empty ones that a leading, trailing or
    // doubled "-" leaves behind.
    std::erase_if(steps, [](const Step &s) { return s.event.empty() || s.severity.empty(); });
    return steps;
}

// Compares exact lower-case English words, which is why Warnings passes the severity through
// UntranslatedText first. An unknown word counts as Low.
Urgency UrgencyOf(const std::string &severity) {
    if (severity == "severe" || severity == "extreme")
        return Urgency::Critical;
    return severity == "moderate" ? Urgency::Normal : Urgency::Low;
}

// Both arguments are passed even to a format with a single %s; printf ignores the surplus one.
std::string Formatted(const char *format, const std::string &a, const std::string &b = {}) {
    char text[512];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

} // namespace

// The marks of what announced hands on beside the warnings' keys, which
// start with an instance's name (never a control character).
constexpr char kFailedMark[] = "\x1e" "failed\x1f";   // + instance
// The literals are split after \x1e because a hex escape takes in every hex digit that follows:
// joined to "failed", it would swallow the f and the a.
constexpr char kHoldsMark[] = "\x1e" "holds\x1f";     // + instance + '\x1f' + the rule as written

std::vector<std::string> NotifyWatcher::announced() const {
    std::vector<std::string> keys(notifiedOrder_.begin(), notifiedOrder_.end());
    for (const auto &[name, state] : states_) {
        if (state.failed)
            keys.push_back(kFailedMark + name);
        auto rules = settings_.rules.find(name);
        // ruleHeld is empty until crossings or recall has sized it, and an instance may have no
        // rules, so the index is checked against both.
        for (std::size_t i = 0; rules != settings_.rules.end() && i < state.ruleHeld.size() &&
                                i < rules->second.size(); ++i) {
            // Only a rule that holds needs handing on: 0 and -1 both let the next holding value
            // notify.
            if (state.ruleHeld[i] == 1)
                keys.push_back(kHoldsMark + name + '\x1f' + rules->second[i].text);
        }
    }
    return keys;
}

void NotifyWatcher::recall(const std::vector<std::string> &keys) {
    const std::string failed = kFailedMark, holds = kHoldsMark;
    for (const std::string &key : keys) {
        if (key.rfind(failed, 0) == 0) {
            // With error notifications off, errors never runs and could not clear the flag, so
            // announced would hand it on for good.
            if (settings_.errors)
                states_[key.substr(failed.size())].failed = true;
        } else if (key.rfind(holds, 0) == 0) {
            std::string rest = key.substr(holds.size());
            // The name ends at the first \x1f, so a rule text may itself contain that character.
            std::size_t mark = rest.find('\x1f');
            if (mark == std::string::npos)
                continue;
            std::string name = rest.substr(0, mark), text = rest.substr(mark + 1);
            auto rules = settings_.rules.find(name);
            if (rules == settings_.rules.end())
                continue; // a rule the file no longer has
            InstanceState &state = states_[name];
            // Only new places get -1, so a second key for the same instance keeps the rule that
            // the first one marked.
            state.ruleHeld.resize(rules->second.size(), -1);
            // Matches by text and not by position, so rules that were reordered between runs keep
            // their state. Identical rules are marked together.
            for (std::size_t i = 0; i < rules->second.size(); ++i) {
                if (rules->second[i].text == text)
                    state.ruleHeld[i] = 1;
            }
        } else {
            firstTime(key);
        }
    }
}

// The set answers the lookup and the deque keeps the order of arrival; both hold the same keys.
// With 512 remembered, a new key makes 513 and the oldest goes. Seeing a known key again does not
// renew its place.
bool NotifyWatcher::firstTime(const std::string &key) {
    if (!notified_.insert(key).second)
        return false;
    notifiedOrder_.push_back(key);
    if (notifiedOrder_.size() > kRememberedWarnings) {
        // The set entry goes first, while front() still refers to the key.
        notified_.erase(notifiedOrder_.front());
        notifiedOrder_.pop_front();
    }
    return true;
}

void NotifyWatcher::warnings(const InstanceView &view, std::vector<Notification> *out) {
    for (const Step &step : Warnings(view.fields)) {
        // The same warning keeps its event, area and onset through the
        // service's updates of its texts.
        std::string key = view.name + '\x1f' + step.event + '\x1f' + step.area + '\x1f' + step.from;
        if (!firstTime(key))
            continue;
        Notification n;
        n.instance = view.name;
        n.summary = Formatted("%s: %s", view.name, step.event);
        n.body = !step.headline.empty() ? step.headline : step.area;
        n.urgency = UrgencyOf(step.severity);
        n.icon = "dialog-warning";
        out->push_back(std::move(n));
    }
}

// Tells only the changes: Error, Error, then a fresh result gives one failure and one recovery. A
// failed download beside older fields is Stale, not Error, and so announces no failure.
void NotifyWatcher::errors(const InstanceView &view, InstanceState &state, std::vector<Notification> *out) {
    Status status = StatusOf(view);
    if (status == Status::Error && !state.failed) {
        state.failed = true;
        out->push_back({view.name, Formatted(HostText("%s: the download failed"), view.name), ErrorText(view),
                        Urgency::Normal, "dialog-error"});
    } else if (Fresh(status) && state.failed) {
        state.failed = false;
        out->push_back({view.name, Formatted(HostText("%s: the download works again"), view.name), "",
                        Urgency::Low, "dialog-information"});
    }
}

void NotifyWatcher::crossings(const InstanceView &view, InstanceState &state, std::vector<Notification> *out) {
    auto found = settings_.rules.find(view.name);
    if (found == settings_.rules.end())
        return;
    const std::vector<CrossingRule> &rules = found->second;
    state.ruleHeld.resize(rules.size(), -1);
    if (!view.error.empty())
        return; // stale values cross nothing
    for (std::size_t i = 0; i < rules.size(); ++i) {
        std::pair<std::string, std::string> field;
        std::optional<double> number = FieldNumber(view.fields, rules[i].field, &field);
        if (!number)
            continue; // no value: the last side is kept
        int held = RuleHolds(rules[i], *number) ? 1 : 0;
        // An unknown side (-1) counts as not holding, so the first value that satisfies a rule is
        // told. The sides 0, 1, 1, 0, 1 give two notifications.
        if (held == 1 && state.ruleHeld[i] != 1) {
            out->push_back({view.name, Formatted("%s: %s", view.name, rules[i].text),
                            Formatted(HostText("%s is now %s"), ShownLabel(field.first), field.second), Urgency::Normal,
                            "dialog-information"});
        }
        // Recorded for 0 as well, which arms the rule for its next crossing.
        state.ruleHeld[i] = held;
    }
}

std::vector<Notification> NotifyWatcher::observe(const std::vector<const InstanceView *> &views) {
    std::vector<Notification> out;
    for (const InstanceView *view : views) {
        InstanceState &state = states_[view->name];
        // Fields beside an error are left over from an earlier download, so they raise no
        // warnings.
        if (settings_.alerts && view->error.empty())
            warnings(*view, &out);
        if (settings_.errors)
            errors(*view, state, &out);
        crossings(*view, state, &out);
    }
    return out;
}
