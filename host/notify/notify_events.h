// Which desktop notifications a round of views calls for, each event once:
// a warning that came into force ([display] notify = alert), an instance
// that turned to error and back (notify = error), a field that crossed an
// instance's notify-when rule. The warnings told of can be handed on to
// the next run (announced, recall), so a restart does not tell them again.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crossing_rule.h"
#include "output.h"

struct NotifySettings {
    bool alerts = false; // notify = alert
    bool errors = false; // notify = error
    std::map<std::string, std::vector<CrossingRule>> rules; // notify-when, by instance name

    bool any() const { return alerts || errors || !rules.empty(); }
};

enum class Urgency : uint8_t { Low = 0, Normal = 1, Critical = 2 }; // the notification service's own

struct Notification {
    std::string instance;
    std::string summary;
    std::string body;
    Urgency urgency = Urgency::Normal;
    std::string icon; // a freedesktop icon name
};

class NotifyWatcher {
  public:
    explicit NotifyWatcher(NotifySettings settings) : settings_(std::move(settings)) {}

    // The notifications the views call for since the last call.
    std::vector<Notification> observe(const std::vector<const InstanceView *> &views);

    // What was told, to hand on to the next run: the warnings told of
    // (oldest first), the instances whose failure was told and the rules
    // that hold; and recall takes what a previous run handed on, which is
    // then not told again.
    std::vector<std::string> announced() const;
    void recall(const std::vector<std::string> &keys);

  private:
    struct InstanceState {
        bool failed = false; // an error was notified and no success came since
        std::vector<int> ruleHeld; // per rule: -1 unknown, 0 no, 1 yes
    };
    void warnings(const InstanceView &view, std::vector<Notification> *out);
    void errors(const InstanceView &view, InstanceState &state, std::vector<Notification> *out);
    void crossings(const InstanceView &view, InstanceState &state, std::vector<Notification> *out);
    bool firstTime(const std::string &key); // remembers key; true when it is new

    NotifySettings settings_;
    std::map<std::string, InstanceState> states_;
    std::set<std::string> notified_;    // the warnings already told of
    std::deque<std::string> notifiedOrder_; // the oldest forgotten first, past the bound
};
