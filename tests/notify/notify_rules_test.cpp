// The notification rules on views, without a bus: the crossing rule's
// reading, the numbers of fields, and which rounds call for a
// notification (each event once).
#include <gtest/gtest.h>

#include "crossing_rule.h"
#include "notify_events.h"

namespace {

// Each text goes through ParseCrossingRule. An accepted one is compared part by part; for a
// refused one just the error text counts, so the other columns of those rows are fillers.
TEST(CrossingRule, ReadsFieldOperatorAndNumber) {
    struct Case {
        const char *text;
        bool read;
        const char *field;
        Comparison comparison;
        double bound;
        // The rule's text as rebuilt by the parser: "  US Dollar>=100,5 " loses its outer blanks
        // and gets one blank on each side of the operator, while the number keeps its comma
        // although the bound is 100.5.
        const char *shown;
    } const cases[] = {
        {"USD > 100", true, "USD", Comparison::Greater, 100, "USD > 100"},
        {"  US Dollar>=100,5 ", true, "US Dollar", Comparison::GreaterOrEqual, 100.5, "US Dollar >= 100,5"},
        {"Temperature < -20", true, "Temperature", Comparison::Less, -20, "Temperature < -20"},
        {"Temperature <= -0.5", true, "Temperature", Comparison::LessOrEqual, -0.5, "Temperature <= -0.5"},
        {"USD 100", false, "", Comparison::Greater, 0, ""},
        {"> 100", false, "", Comparison::Greater, 0, ""},
        {"USD >", false, "", Comparison::Greater, 0, ""},
        {"USD > 100 rub", false, "", Comparison::Greater, 0, ""},
        {"USD > 1e999", false, "", Comparison::Greater, 0, ""},
        {"USD => 100", false, "", Comparison::Greater, 0, ""},
    };
    for (const Case &c : cases) {
        CrossingRule rule;
        std::string error;
        ASSERT_EQ(ParseCrossingRule(c.text, &rule, &error), c.read) << c.text;
        if (!c.read) {
            // Every refusal has to name the expected form, whichever part is missing or wrong: the
            // operator, the field, the number, text after it, or a number too large for a double
            // such as 1e999.
            EXPECT_NE(error.find("FIELD OP NUMBER"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(rule.field, c.field);
        EXPECT_EQ(rule.comparison, c.comparison) << c.text;
        EXPECT_DOUBLE_EQ(rule.bound, c.bound) << c.text;
        EXPECT_EQ(rule.text, c.shown);
    }
}

// A name can match the field's label or the code that starts its value: "US Dollar" and "USD" both
// lead to 78.7384. The number is the first one in the value, with a comma or a point for decimals;
// in "north-west, 4 m/sec" the hyphen is no sign, so the result is 4. A field without a number and
// an unknown name both give nullopt.
TEST(CrossingRule, FindsTheNumberOfAField) {
    const Fields fields = {{"Temperature", "-5C"}, {"Wind", "north-west, 4 m/sec"}, {"US Dollar", "USD 78,7384 rub"},
                           {"100 Japanese Yen", "JPY 50,4376 rub"}, {"Falls", "snow"}};
    EXPECT_EQ(FieldNumber(fields, "Temperature"), -5.0);
    EXPECT_EQ(FieldNumber(fields, "Wind"), 4.0);
    EXPECT_EQ(FieldNumber(fields, "USD"), 78.7384);
    EXPECT_EQ(FieldNumber(fields, "US Dollar"), 78.7384); // the code is no number
    EXPECT_EQ(FieldNumber(fields, "JPY"), 50.4376);
    EXPECT_EQ(FieldNumber(fields, "Falls"), std::nullopt);
    EXPECT_EQ(FieldNumber(fields, "EUR"), std::nullopt);
    EXPECT_EQ(FieldNumber(fields, "US"), std::nullopt); // a part of a word names nothing
}

// Builds what a host would show for one instance. Fields together with an error stand for a stale
// instance, an error without fields for one that has nothing to show.
InstanceView View(const std::string &name, Fields fields, const std::string &error = {}) {
    InstanceView view;
    view.name = name;
    view.module = "m";
    view.fields = std::move(fields);
    view.error = error;
    view.fetched = fields.empty() ? 0 : 1;
    return view;
}

// Runs one round with this view alone and keeps the summaries. The watcher remembers what it saw,
// so each call also changes what later calls return, and the order of the calls is part of a test.
std::vector<std::string> Summaries(NotifyWatcher &watcher, const InstanceView &view) {
    std::vector<std::string> out;
    for (const Notification &n : watcher.observe({&view}))
        out.push_back(n.summary);
    return out;
}

// The headline has to stay the last field, because the test below changes it through back().
const Fields kStorm = {{"Event", "Winter Storm Warning"}, {"Severity", "severe"}, {"Area", "Boulder"},
                       {"From", "12/25/2026 00:00"},       {"Headline", "issued at 3:00PM"}};
const Fields kAdvisory = {{"Event", "Winter Weather Advisory"}, {"Severity", "moderate"}, {"Area", "Boulder"}};

// One watcher goes through a series of rounds: no warning, a storm, the same storm twice more, a
// second warning beside it, a failed download, and both again. Just the first sight of the storm
// and of the advisory may produce a notification.
TEST(NotifyWatcher, EachWarningOnceWhenItComesIntoForce) {
    NotifySettings settings;
    settings.alerts = true;
    NotifyWatcher watcher(settings);
    InstanceView none = View("boulder", {{"Warnings", "none in force"}});
    EXPECT_TRUE(Summaries(watcher, none).empty());

    InstanceView storm = View("boulder", kStorm);
    std::vector<Notification> sent = watcher.observe({&storm});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].summary, "boulder: Winter Storm Warning");
    EXPECT_EQ(sent[0].body, "issued at 3:00PM");
    EXPECT_EQ(sent[0].urgency, Urgency::Critical);
    EXPECT_EQ(sent[0].instance, "boulder");

    EXPECT_TRUE(Summaries(watcher, storm).empty()) << "an unchanged round";
    Fields updated = kStorm;
    updated.back().second = "updated at 9:00PM"; // the service's new text, the same warning
    EXPECT_TRUE(Summaries(watcher, View("boulder", updated)).empty());

    Fields both = kStorm;
    // A field of two dashes separates one warning from the next within a view, so this view holds
    // the storm first and the advisory second.
    both.emplace_back("-", "-");
    both.insert(both.end(), kAdvisory.begin(), kAdvisory.end());
    // The view is assigned to storm because observe takes addresses: a temporary has none to give,
    // and storm outlives the call.
    sent = watcher.observe({&(storm = View("boulder", both))});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].summary, "boulder: Winter Weather Advisory");
    EXPECT_EQ(sent[0].urgency, Urgency::Normal);
    // This failed round lacks the advisory, and the next one has it again. Its return must not
    // count as a new warning.
    EXPECT_TRUE(Summaries(watcher, View("boulder", kStorm, "Connection refused")).empty());
    EXPECT_TRUE(Summaries(watcher, View("boulder", both)).empty()) << "a warning told of is never told again";
}

// The state that counts is whether the instance has values to show. Going from ok to stale is
// silent, from stale to failed is told once, and from failed to ok is told once.
TEST(NotifyWatcher, AnErrorAndTheWayBackOnceEach) {
    NotifySettings settings;
    settings.errors = true;
    NotifyWatcher watcher(settings);
    InstanceView ok = View("rates", {{"US Dollar", "USD 78,7 rub"}});
    InstanceView failed = View("rates", {}, "Connection refused");
    InstanceView stale = View("rates", {{"US Dollar", "USD 78,7 rub"}}, "Connection refused");
    EXPECT_TRUE(Summaries(watcher, ok).empty());
    EXPECT_TRUE(Summaries(watcher, stale).empty()) << "a stale instance still shows values";
    EXPECT_EQ(Summaries(watcher, failed), std::vector<std::string>{"rates: the download failed"});
    EXPECT_TRUE(Summaries(watcher, failed).empty());
    EXPECT_EQ(Summaries(watcher, ok), std::vector<std::string>{"rates: the download works again"});
    EXPECT_TRUE(Summaries(watcher, ok).empty());
}

// With the bound at 100 the values run 78.7384, 100.5, 101, failure, 102, 99, 100.01.
// Notifications come at 100.5 and at 100.01, the two steps from below to above; 99 is what arms
// the rule again.
TEST(NotifyWatcher, ARuleOncePerCrossing) {
    NotifySettings settings;
    CrossingRule rule;
    std::string error;
    ASSERT_TRUE(ParseCrossingRule("USD > 100", &rule, &error));
    // Rules are kept under the instance's name, which is why 200 in the instance "other" is silent
    // at the end.
    settings.rules["rates"].push_back(rule);
    NotifyWatcher watcher(settings);
    auto rate = [](const char *value) { return View("rates", {{"US Dollar", value}}); };
    EXPECT_TRUE(Summaries(watcher, rate("USD 78,7384 rub")).empty());
    EXPECT_EQ(Summaries(watcher, rate("USD 100,5 rub")), std::vector<std::string>{"rates: USD > 100"});
    EXPECT_TRUE(Summaries(watcher, rate("USD 101 rub")).empty()) << "still above: no new crossing";
    // A view without fields has no number to compare, so the rule keeps its last state, "above",
    // and 102 is not a new crossing.
    EXPECT_TRUE(Summaries(watcher, View("rates", {}, "Host not found")).empty());
    EXPECT_TRUE(Summaries(watcher, rate("USD 102 rub")).empty()) << "a failure between is no crossing";
    EXPECT_TRUE(Summaries(watcher, rate("USD 99 rub")).empty());
    EXPECT_EQ(Summaries(watcher, rate("USD 100,01 rub")).size(), 1u) << "the next crossing";
    EXPECT_TRUE(Summaries(watcher, View("other", {{"US Dollar", "USD 200 rub"}})).empty()) << "another instance";
}

} // namespace
