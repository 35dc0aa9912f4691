// Rules on a field's value: "FIELD OP NUMBER" read and held against an
// instance's fields, the colours and waybar classes they give in every bar
// format, and the second short text a toggle switches to.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field_rule.h"
#include "output.h"

namespace {

// Rules are tested here from their text to the bar. ParseFieldRule and ParseValueRule turn text
// into rules, NumberInValue draws a number from a field's value, and RuleHolds puts the two
// together. The Rules fixture then hands parsed rules to OutputStream through the settings and
// compares the text rendered for several bar formats. Its tests change the fixture's view or
// settings between renderings, so the order of those lines matters.
struct RuleCase {
    const char *text;
    bool valid;
    const char *field;
    Comparison op;
    double number;
};

TEST(FieldRule, ReadsFieldOperatorAndNumber) {
    // In the rows marked false the last three members are fillers: the loop moves on before it
    // compares them.
    const RuleCase kRules[] = {
        {"Temperature < 0", true, "Temperature", Comparison::Less, 0},
        {"  Air Quality>=100 ", true, "Air Quality", Comparison::GreaterOrEqual, 100},
        {"UV Index <= 2.5", true, "UV Index", Comparison::LessOrEqual, 2.5},
        {"Wind > +10", true, "Wind", Comparison::Greater, 10},
        {"Temperature = -5", true, "Temperature", Comparison::Equal, -5},
        {"Temperature == -5", true, "Temperature", Comparison::Equal, -5},
        {"PM2.5 != 0", true, "PM2.5", Comparison::NotEqual, 0},
        {"Temperature 0", false, "", Comparison::Less, 0},       // no comparison
        {"< 0", false, "", Comparison::Less, 0},                 // no field
        {"Temperature <", false, "", Comparison::Less, 0},       // no number
        {"Temperature < cold", false, "", Comparison::Less, 0},
        {"Temperature < 1,5", true, "Temperature", Comparison::Less, 1.5}, // a decimal comma, as values write it
        {"Temperature < 1,5,0", false, "", Comparison::Less, 0},
        {"Temperature < 0 5", false, "", Comparison::Less, 0},
        {"Temperature ! 5", false, "", Comparison::Less, 0},
        {"Temperature < inf", false, "", Comparison::Less, 0},
        {"Temperature < .5", true, "Temperature", Comparison::Less, 0.5},
        {"Temperature < 1e3", false, "", Comparison::Less, 0}, // plain decimals only
        {"Temperature < 0x10", false, "", Comparison::Less, 0},
        {"Temperature < -", false, "", Comparison::Less, 0},
    };
    for (const RuleCase &c : kRules) {
        // Adds the rule's text to a failure's message, since the checks share their lines across
        // the whole table.
        SCOPED_TRACE(c.text);
        FieldRule rule;
        std::string error;
        // Stops on a mismatch, so that the members of a rule that was not read are not compared.
        // Both outcomes are checked: a rule wrongly accepted fails here too.
        ASSERT_EQ(ParseFieldRule(c.text, &rule, &error), c.valid) << error;
        if (!c.valid) {
            // A refusal must come with a reason for the user.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(rule.field, c.field);
        EXPECT_EQ(rule.op, c.op);
        // Exact comparison of doubles works here because the table's numbers, such as 2.5 and 0.5,
        // have exact binary forms.
        EXPECT_EQ(rule.number, c.number);
    }
}

TEST(FieldRule, AValueRuleEndsInWhatItGives) {
    ValueRule rule;
    std::string error;
    ASSERT_TRUE(ParseValueRule("Temperature < 0 : #88c0ff", &rule, &error)) << error;
    EXPECT_EQ(rule.rule.field, "Temperature");
    // The spaces around the colon belong to neither side.
    EXPECT_EQ(rule.value, "#88c0ff");
    // Three ways to fail: no colon at all, only blanks after it, and a left side that is no
    // comparison.
    EXPECT_FALSE(ParseValueRule("Temperature < 0", &rule, &error));
    EXPECT_FALSE(ParseValueRule("Temperature < 0 :  ", &rule, &error));
    EXPECT_FALSE(ParseValueRule("Temperature : cold", &rule, &error));
}

TEST(FieldRule, TakesTheFirstNumberOfAValue) {
    // A sign counts only right before a number: the hyphen in "north-west" is passed over and 4 is
    // read, while "x-1" gives -1. In "-8..-2C" the number ends at the two dots, so the range gives
    // its first end, -8. The bytes before "12°C" count as a minus too.
    const std::pair<const char *, double> kValues[] = {
        {"-5C", -5},           {"+3C", 3},        {"north-west, 4 m/sec", 4}, {"47 (moderate)", 47},
        {"0.4 mm", 0.4},       {"0,4 mm", 0.4},   {"-8..-2C", -8},            {"\xE2\x88\x92" "12°C", -12},
        {"29.92 inHg", 29.92}, {"80%, 0.3 mm", 80}, {"x-1", -1},
    };
    for (const auto &[value, number] : kValues) {
        // A start value that is in no row, so a call that returns true without writing its result
        // is caught.
        double read = 1e9;
        EXPECT_TRUE(NumberInValue(value, &read)) << value;
        EXPECT_DOUBLE_EQ(read, number) << value;
    }
    double read = 0;
    for (const char *value : {"", "snow", "-", "..C"})
        EXPECT_FALSE(NumberInValue(value, &read)) << value;
}

TEST(FieldRule, HoldsOnTheFirstFieldOfItsName) {
    // The weather now comes first; the later steps' values never count.
    const RuleFields fields = {{"Temperature", "-5C"}, {"Conditions", "snow"}, {"-", "-"}, {"Temperature", "3C"}};
    // Uses an expectation because an assertion returns without a value, which a lambda returning
    // bool cannot do.
    auto holds = [&](const char *text) {
        FieldRule rule;
        std::string error;
        EXPECT_TRUE(ParseFieldRule(text, &rule, &error)) << error;
        return RuleHolds(rule, fields);
    };
    EXPECT_TRUE(holds("Temperature < 0"));
    EXPECT_TRUE(holds("Temperature <= -5"));
    // The later 3C would satisfy this rule and break the != 3 below; the first Temperature, -5C,
    // decides both.
    EXPECT_FALSE(holds("Temperature > 0"));
    EXPECT_TRUE(holds("Temperature != 3"));
    EXPECT_FALSE(holds("Conditions < 100")); // no number in it
    EXPECT_FALSE(holds("Humidity < 100"));   // no such field
}

// A good instance whose temperature is below zero beside a stale one.
class Rules : public testing::Test {
  protected:
    void SetUp() override {
        cold_.name = "cold";
        cold_.module = "meteocast";
        cold_.fields = {{"Temperature", "-5C"}, {"Air Quality", "47 (moderate)"}};
        // Equal to the time Render passes, so the values are of age zero.
        cold_.fetched = 1000;
        settings_.once = true;
        settings_.instanceTemplates["cold"] = "{Temperature}";
        // The order in the list counts. With air quality 47 the first rule fails, -5 is below 0 so
        // the second gives #88c0ff, and the third is not met at -5 either.
        Rule("cold", "Air Quality > 100 : #ff0000", &settings_.colorRules);
        Rule("cold", "Temperature < 0 : #88c0ff", &settings_.colorRules);
        Rule("cold", "Temperature < -20 : #ffffff", &settings_.colorRules);
        Rule("cold", "Temperature < 0 : cold-day", &settings_.classRules);
    }
    // Returns void because ASSERT_TRUE needs it. A rule that cannot be read is reported and not
    // added; the name's list is created on first use.
    static void Rule(const std::string &name, const char *text, std::map<std::string, std::vector<ValueRule>> *rules) {
        ValueRule rule;
        std::string error;
        ASSERT_TRUE(ParseValueRule(text, &rule, &error)) << error;
        (*rules)[name].push_back(rule);
    }
    // A new stream for each call takes the settings as they are now and carries nothing over from
    // an earlier rendering.
    std::string Render(Format format, std::vector<const InstanceView *> views) {
        settings_.format = format;
        return OutputStream(settings_).round(views, 1000);
    }

    InstanceView cold_;
    OutputSettings settings_;
};

TEST_F(Rules, TheFirstThatHoldsColoursEveryBarFormat) {
    std::string i3bar = Render(Format::I3bar, {&cold_});
    EXPECT_NE(i3bar.find("\"short_text\":\"-5C\",\"color\":\"#88c0ff\""), std::string::npos) << i3bar;
    // Three lines: the full text with the instance's name, the short text from the template, and
    // the colour.
    EXPECT_EQ(Render(Format::I3blocks, {&cold_}), "cold: -5C\n-5C\n#88c0ff\n");
    EXPECT_EQ(Render(Format::Polybar, {&cold_}), "%{F#88c0ff}-5C%{F-}\n");
    std::string waybar = Render(Format::Waybar, {&cold_});
    // The markup's quotes are escaped once for JSON and once more for this C++ literal.
    EXPECT_NE(waybar.find("\"text\":\"<span foreground=\\\"#88c0ff\\\">-5C</span>\""), std::string::npos) << waybar;
    EXPECT_NE(waybar.find("\"class\":[\"ok\",\"cold-day\"]"), std::string::npos) << waybar;
}

TEST_F(Rules, NoRuleHoldingLeavesTheStatusColour) {
    // Replaces both fields: 12 is not below zero, and without Air Quality its rule cannot hold.
    cold_.fields = {{"Temperature", "12C"}};
    settings_.display.colorOk = "#00ff00";
    EXPECT_EQ(Render(Format::Polybar, {&cold_}), "%{F#00ff00}12C%{F-}\n");
    EXPECT_EQ(Render(Format::I3blocks, {&cold_}), "cold: 12C\n12C\n#00ff00\n");
    EXPECT_NE(Render(Format::Waybar, {&cold_}).find("\"class\":[\"ok\"]"), std::string::npos);
}

// Old values say nothing of now: a stale instance shows its status colour.
TEST_F(Rules, AStaleInstanceKeepsItsStatusColour) {
    // An error beside values already fetched is what makes the view stale; the temperature still
    // meets the rule.
    cold_.error = "Connection refused";
    std::string polybar = Render(Format::Polybar, {&cold_});
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(polybar.rfind("%{F#e5c07b}cold: -5C", 0), 0u) << polybar;
    std::string waybar = Render(Format::Waybar, {&cold_});
    EXPECT_EQ(waybar.find("cold-day"), std::string::npos) << waybar;
    EXPECT_EQ(waybar.find("span"), std::string::npos) << waybar;
}

TEST_F(Rules, I3blocksTakesTheWorstStatusBeforeAnyValue) {
    InstanceView broken;
    broken.name = "broken";
    broken.module = "sixcast";
    broken.error = "Connection refused";
    std::string out = Render(Format::I3blocks, {&cold_, &broken});
    // Cuts from the last '#', which leaves the colour line. The failed instance's status colour
    // wins over the #88c0ff that cold would give alone.
    EXPECT_EQ(out.substr(out.rfind('#')), "#ff6b6b\n") << out;
}

TEST_F(Rules, AToggledInstanceShowsItsTemplateAlt) {
    settings_.alternateTemplates["cold"] = "AQ {Air Quality}";
    // Having a second template is not enough: until the view is marked as toggled the first one is
    // used. The colour depends on the fields, so it stays the same through the toggle.
    EXPECT_EQ(Render(Format::Polybar, {&cold_}), "%{F#88c0ff}-5C%{F-}\n");
    cold_.alternate = true;
    EXPECT_EQ(Render(Format::Polybar, {&cold_}), "%{F#88c0ff}AQ 47 (moderate)%{F-}\n");
    settings_.tmpl = "{Temperature} (--template)"; // the click wins over the command line
    EXPECT_EQ(Render(Format::Polybar, {&cold_}), "%{F#88c0ff}AQ 47 (moderate)%{F-}\n");
    // The text then comes from the command line's template, which in turn goes before the
    // instance's own.
    settings_.alternateTemplates.clear(); // without one, a toggle changes nothing
    EXPECT_EQ(Render(Format::Polybar, {&cold_}), "%{F#88c0ff}-5C (--template)%{F-}\n");
}

} // namespace
