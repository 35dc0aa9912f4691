// The pieces of infohost's output on their own: templates and their
// escapes, the icons of condition texts, the tooltip, the reading of text
// cut inside a character, and i3bar's click stream.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "i3bar_clicks.h"
#include "output.h"
#include "icons.h"
#include "render.h"
#include "sanitize.h"
#include "template.h"
#include "tooltip.h"

namespace {

// Feeds hand-made instance views, strings and byte streams to the parts that turn module results
// into bar output, and compares the results exactly. Most view tests start from one three-step
// forecast or a small view of their own and pass a chosen clock, so ages come out the same in
// every run. The click tests work on two levels: first the parser is fed directly, then a reader
// takes the same kind of stream from a pipe and reports clicks through a callback, which needs a
// lock and a stop before the pipe is closed.
InstanceView Forecast() {
    InstanceView view;
    view.name = "moscow";
    view.module = "sixcast";
    // A field with key "-" separates steps, so this list holds three. Step 2 has an empty Falls,
    // and step 3 has a value full of markup and tag characters, to show that values go through the
    // escape and are not expanded again.
    view.fields = {{"Time", "09:00"},    {"Temperature", "-6C"}, {"Falls", "snow"},  {"-", "-"},
                   {"Time", "15:00"},    {"Temperature", "-4C"}, {"Falls", ""},      {"Cloud Cover", "100%"},
                   {"-", "-"},           {"Time", "21:00"},      {"Temperature", "<b>&%{A1:x:}"}};
    view.fetched = 1000;
    return view;
}

// Stands in for a format's escape. The brackets show which parts of the result came from a value,
// and an empty value still leaves "[]".
std::string Marked(const std::string &text) { return "[" + text + "]"; }

struct TemplateCase {
    const char *name;
    const char *tmpl;
    const char *expected; // with every value marked as escaped: [value]
};

void PrintTo(const TemplateCase &c, std::ostream *out) { *out << c.name; }

class Template : public testing::TestWithParam<TemplateCase> {};

TEST_P(Template, ExpandsOnlyItsPlaceholders) {
    // The view was fetched at 1000 and is expanded at 1300, so {age} covers 300 seconds and reads
    // "5 min".
    EXPECT_EQ(ExpandTemplate(GetParam().tmpl, Forecast(), 1000 + 300, IconSet::Unicode, Marked), GetParam().expected);
}

// Steps count from 1. A key without a number takes the first step that has it: {Cloud Cover} finds
// 100% in step 2, while {Cloud Cover@1} stays empty. In "{{{Temperature}}}" the outer pairs become
// single braces and the inner one is the placeholder, giving "{[-6C]}". {icon@2} is a cloud
// because nothing falls in step 2 and its cover is 100%.
const TemplateCase kTemplates[] = {
    {"Key", "{Temperature} now", "[-6C] now"},
    {"StepN", "{Temperature@2}, then {Temperature@3}", "[-4C], then [<b>&%{A1:x:}]"},
    {"StepBeyondTheLast", "<{Temperature@4}>", "<[]>"},
    {"KeyOnlyInALaterStep", "{Cloud Cover}|{Cloud Cover@1}|{Cloud Cover@2}", "[100%]|[]|[100%]"},
    {"PolybarTagsPassWhole", "%{F#ff5555}{Temperature}%{F-}", "%{F#ff5555}[-6C]%{F-}"},
    {"PolybarTagIsNeverAKey", "%{Temperature}", "%{Temperature}"},
    {"LonePercent", "50% {Temperature}%", "50% [-6C]%"},
    {"DoubledBraces", "{{x}} {{{Temperature}}}", "{x} {[-6C]}"},
    {"PangoMarkupPasses", "<span color='red'>{Time}</span>", "<span color='red'>[09:00]</span>"},
    {"Specials", "{name} {status} {age}", "[moscow] [ok] [5 min]"},
    {"Separator", "a{-}b", "a[]b"},
    {"MissingKey", "a{Nothing}b", "a[]b"},
    {"UnclosedBrace", "a {Temperature", "a {Temperature"},
    {"AtWithoutNumber", "{Temperature@}", "[]"},
    {"IconOfAStep", "{icon}{icon@2}", "[\U0001F328][\u2601]"},
    {"TemplateControlsBecomeBlanks", "a\nb\x1b{Time}", "a b [09:00]"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Template, testing::ValuesIn(kTemplates),
                         [](const testing::TestParamInfo<TemplateCase> &info) { return info.param.name; });

struct WeatherCase {
    const char *condition;
    Weather weather;
};

TEST(Icons, ConditionTextsOfEveryModule) {
    // Many texts contain the word of a more general condition, and the more specific reading has
    // to win: "light rain showers" is Showers and not Rain, "mainly clear" is not Clear, and rain
    // that is freezing or mixed with snow is Sleet.
    const WeatherCase cases[] = {
        // obsfeed's sky and weather
        {"overcast", Weather::Cloudy},
        {"light snow", Weather::Snow},
        {"mist", Weather::Fog},
        {"light rain showers", Weather::Showers},
        {"thunderstorm with rain", Weather::Thunderstorm},
        // daycast
        {"Chance of Rain", Weather::Rain},
        {"Partly Cloudy", Weather::PartlyCloudy},
        {"Mostly Cloudy", Weather::Cloudy},
        {"Mostly Sunny", Weather::MainlyClear},
        {"Chance of Flurries", Weather::Snow},
        {"Freezing Rain", Weather::Sleet},
        {"Clear", Weather::Clear},
        // sixcast's falls
        {"snow with a rain", Weather::Sleet},
        // meteocast's conditions
        {"mainly clear", Weather::MainlyClear},
        {"partly cloudy", Weather::PartlyCloudy},
        {"fog", Weather::Fog},
        {"drizzle", Weather::Drizzle},
        {"showers", Weather::Showers},
        {"nothing known", Weather::Unknown},
        {"", Weather::Unknown},
    };
    for (const WeatherCase &c : cases)
        EXPECT_EQ(WeatherOf(c.condition), c.weather) << c.condition;
}

TEST(Icons, WeatherOfAReportPrefersWhatFallsOverTheSky) {
    InstanceView report;
    report.module = "obsfeed";
    report.fields = {{"Sky conditions", "overcast"}, {"Weather", "light snow"}, {"Temperature", "-5C"}};
    EXPECT_EQ(IconOf(report, 0, IconSet::Unicode), "\U0001F328");
    EXPECT_EQ(IconOf(report, 0, IconSet::Nerd), "\ue31a");
    EXPECT_EQ(IconOf(report, 0, IconSet::None), "");
    // Without the Weather field the same sky text decides, so the icon changes from snow to cloud.
    report.fields = {{"Sky conditions", "overcast"}};
    EXPECT_EQ(IconOf(report, 0, IconSet::Unicode), "\u2601");
}

TEST(Icons, AWarningStepGivesTheWarningSign) {
    InstanceView warnings;
    warnings.module = "alertfeed";
    warnings.fields = {{"Event", "Winter Storm Warning"}, {"Severity", "severe"}, {"-", "-"}, {"Event", "x"},
                       {"Severity", "minor"}};
    EXPECT_EQ(IconOf(warnings, 0, IconSet::Unicode), "\u26A0");
    // For warnings a step is one warning, divided by "-" like forecast steps. The list above has
    // two, so step 2 gets the sign and step 3 gets nothing.
    EXPECT_EQ(IconOf(warnings, 2, IconSet::Nerd), "\uf071");
    EXPECT_EQ(IconOf(warnings, 3, IconSet::Unicode), "") << "no third warning";
    warnings.fields = {{"Warnings", "none in force"}};
    EXPECT_EQ(IconOf(warnings, 0, IconSet::Unicode), "");
}

TEST(Icons, CloudCoverWhenNothingFalls) {
    InstanceView view;
    view.module = "sixcast";
    // std::pair deduces const char * for these literals whatever their length, which gives the
    // list a single element type. The values lie inside the four ranges and do not pin down where
    // one ends.
    for (auto [cover, weather] : {std::pair{"5%", Weather::Clear}, std::pair{"25%", Weather::MainlyClear},
                                  std::pair{"60%", Weather::PartlyCloudy}, std::pair{"90%", Weather::Cloudy}}) {
        view.fields = {{"Cloud Cover", cover}, {"Falls", ""}};
        EXPECT_EQ(StepWeather(view.fields, 1), weather) << cover;
    }
}

TEST(Icons, RatefeedGivesTheSymbolOfEachCurrency) {
    InstanceView rates;
    rates.module = "ratefeed";
    // Rates have no "-" between them, so a step number counts fields here: 0 gives the first
    // currency's symbol and 2 the dollar's.
    rates.fields = {{"Euro", "EUR 91,6850 rub"}, {"US Dollar", "USD 78,7384 rub"}};
    EXPECT_EQ(IconOf(rates, 0, IconSet::Unicode), "\u20AC");
    EXPECT_EQ(IconOf(rates, 2, IconSet::Unicode), "$") << "step N is the Nth currency";
    EXPECT_EQ(IconOf(rates, 3, IconSet::Unicode), "");
    rates.fields = {{"Swiss Franc", "CHF 90,1 rub"}};
    EXPECT_EQ(IconOf(rates, 0, IconSet::Unicode), "") << "no symbol of its own";
}

// Without icons, an {icon} leaves no blank of its own behind.
TEST(Template, NoIconLeavesNoDoubleBlank) {
    const std::pair<const char *, const char *> cases[] = {
        {"{icon} {Temperature}", "[-6C]"},
        {"{Time} {icon} {Temperature}", "[09:00] [-6C]"},
        {"{Temperature} {icon}", "[-6C]"},
        {"{Time}  {Temperature}", "[09:00]  [-6C]"}, // the user's own blanks stay
    };
    // Unlike Marked, this leaves an empty value empty. The missing icon then adds no text, and the
    // blanks around it can be compared: "{Time} {icon} {Temperature}" must keep one of its two.
    auto raw = [](const std::string &text) { return text.empty() ? text : "[" + text + "]"; };
    for (const auto &[tmpl, expected] : cases)
        EXPECT_EQ(ExpandTemplate(tmpl, Forecast(), 1000, IconSet::None, raw), expected) << tmpl;
}

// A currency's code gives its rate alone; a field of that very key wins.
TEST(Template, RatefeedCodeGivesTheNumber) {
    InstanceView rates;
    rates.module = "ratefeed";
    // The code is the first word of the value, not the key. {jpy} matches "JPY 50,4376" despite
    // its case and yields 50,4376, {EUR} matches nothing, and {XAU} is a real key, so its value is
    // given unchanged.
    rates.fields = {{"US Dollar", "USD 78,7384 rub"}, {"100 Japanese Yen", "JPY 50,4376"}, {"XAU", "unlisted"}};
    EXPECT_EQ(ExpandTemplate("{USD} {jpy} {EUR} {XAU} {US Dollar}", rates, 0, IconSet::Unicode, Marked),
              "[78,7384] [50,4376] [] [unlisted] [USD 78,7384 rub]");
    rates.module = "sixcast";
    EXPECT_EQ(ExpandTemplate("{USD}", rates, 0, IconSet::Unicode, Marked), "[]") << "only ratefeed's values";
}

TEST(Tooltip, SeparatesStepsLeavesOutEmptyFieldsAndTrimsBlanks) {
    InstanceView view = Forecast();
    view.fields[0].second = "09:00   ";
    // An error without fields takes a single line, "broken: Connection refused". A view with both
    // fields and an error is stale instead and keeps its steps, as a later test shows.
    InstanceView broken;
    broken.name = "broken";
    broken.error = "Connection refused";
    std::vector<const InstanceView *> views = {&view, &broken};
    EXPECT_EQ(Tooltip(views, 1000, 30), "moscow\n"
                                        "  Time: 09:00\n"
                                        "  Temperature: -6C\n"
                                        "  Falls: snow\n"
                                        "\n"
                                        "  Time: 15:00\n"
                                        "  Temperature: -4C\n"
                                        "  Cloud Cover: 100%\n"
                                        "\n"
                                        "  Time: 21:00\n"
                                        "  Temperature: <b>&%{A1:x:}\n"
                                        "\n"
                                        "broken: Connection refused");
}

TEST(Tooltip, ALongOneIsCutWithAnEllipsis) {
    InstanceView view = Forecast();
    std::vector<const InstanceView *> views = {&view};
    // The ellipsis line counts towards the limit: 4 allows three lines of text and the ellipsis.
    std::string cut = Tooltip(views, 1000, 4);
    EXPECT_EQ(cut, "moscow\n  Time: 09:00\n  Temperature: -6C\n\u2026");
    // The whole tooltip has 11 lines: the heading, 3 + 3 + 2 fields, since step 2's empty Falls is
    // left out, and two blank lines between the steps.
    EXPECT_EQ(Tooltip(views, 1000, 11), Tooltip(views, 1000, 100)) << "exactly as long as allowed: whole";
}

TEST(Tooltip, StaleHeadingCarriesAgeAndError) {
    InstanceView view = Forecast();
    view.error = "Host not found";
    std::vector<const InstanceView *> views = {&view};
    std::string tooltip = Tooltip(views, 1000 + 7200, 2);
    EXPECT_EQ(tooltip, "moscow (stale, 2 h 0 min: Host not found)\n\u2026");
}

// An instance with no download finished yet is no fault: named, with the
// waiting text, but neither coloured nor urgent.
TEST(Waiting, LooksCalmInEveryFormat) {
    // Neither fields nor an error are set; that combination is what makes the view a waiting one.
    InstanceView waiting;
    waiting.name = "slow";
    waiting.module = "sixcast";
    std::vector<const InstanceView *> views = {&waiting};
    auto render = [&](Format format) {
        OutputSettings settings;
        settings.format = format;
        settings.once = true;
        return OutputStream(settings).round(views, 1000);
    };
    EXPECT_EQ(render(Format::Text), "slow (sixcast)\n  status: waiting for the first download\n");
    EXPECT_EQ(render(Format::Waybar), "{\"text\":\"slow: waiting for the first download\",\"alt\":\"waiting\","
                                      "\"tooltip\":\"slow: waiting for the first download\","
                                      "\"class\":[\"waiting\",\"slow-waiting\"]}\n");
    std::string i3bar = render(Format::I3bar);
    // The three keys are matched as one unbroken piece, so a colour or urgent key placed between
    // the text and the separator would fail the test.
    EXPECT_NE(i3bar.find("\"full_text\":\"slow: waiting for the first download\",\"short_text\":\"waiting for the "
                         "first download\",\"separator\":true"),
              std::string::npos)
        << i3bar;
    EXPECT_EQ(render(Format::I3blocks),
              "slow: waiting for the first download\nslow: waiting for the first download\n");
    EXPECT_EQ(render(Format::Polybar), "slow: waiting for the first download\n");
    EXPECT_NE(render(Format::Json).find("\"status\":\"waiting\""), std::string::npos);
}

// A UTF-8 value cut at a byte limit inside its last character.
TEST(CutText, DropsTheIncompleteLastCharacter) {
    // A broken end is dropped if the text before it already holds valid multi-byte characters;
    // otherwise the whole string is read as windows-1251. So D0 at the end vanishes after three
    // Cyrillic letters but becomes a letter after "abc ". In the last row E0 needs A0 to BF as its
    // second byte, so E0 80 is no cut character and all bytes are converted.
    const std::pair<std::string, std::string> cases[] = {
        {"\xD0\xA1\xD0\xBD\xD0\xB5\xD0", "\xD0\xA1\xD0\xBD\xD0\xB5"},          // "Сне" and a lead byte
        {"snow \xE2\x9D\x84 \xE2\x9D", "snow \xE2\x9D\x84 "},                    // two of three bytes
        {"a \xF0\x9F\x8C", "a "},                                                // three of four
        {"ok \xE2\x9D\x84", "ok \xE2\x9D\x84"},                                  // whole: unchanged
        {"\xD1\xCD\xC5\xC3", "\xD0\xA1\xD0\x9D\xD0\x95\xD0\x93"},                // windows-1251 "СНЕГ"
        {"abc \xD0", "abc \xD0\xA0"},       // a lone lead after ASCII: windows-1251's "Р"
        {"\xD0\xA1 \xE0\x80", "\xD0\xA0\xD0\x8E \xD0\xB0\xD0\x82"}, // E0 80 begins no character
    };
    for (const auto &[raw, expected] : cases)
        EXPECT_EQ(ToUtf8(raw), expected) << testing::PrintToString(raw);
}

TEST(HiddenControls, BecomeBlanksInTheTextFormats) {
    for (const char *control : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068",
                                "\u2069", "\u2028", "\u2029"})
        EXPECT_EQ(CleanText(std::string("a") + control + "b", Controls::ToSpace), "a b") << control;
    // These code points lie directly beside the replaced ranges: U+2027 before U+2028, U+2065
    // before U+2066 and U+206A after U+2069. A range that is one too wide shows up here.
    EXPECT_EQ(CleanText("a\u2027b\u2065c\u206Ad", Controls::ToSpace), "a\u2027b\u2065c\u206Ad") << "neighbours stay";
}

// i3bar's stream as it arrives: "[", then objects separated by commas.
const char kClicks[] =
    "[\n{\"name\":\"infohost\",\"instance\":\"moscow\",\"button\":1,\"modifiers\":[\"Shift\"],\"x\":1,\"y\":2}\n"
    ",{\"name\":\"infohost\",\"instance\":\"broken {x}\\\"\",\"button\":3,\"relative_x\":4}\n";

TEST(ClickStream, ObjectsInPiecesOfAnySize) {
    // Size 1 splits every token, even the backslash from its quote, and 7 cuts at arbitrary
    // places. sizeof counts the terminating null as well, so the last size exceeds the stream and
    // feeds it in one call.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, sizeof kClicks}) {
        ClickStreamParser parser;
        std::vector<ClickEvent> events;
        std::string stream = kClicks;
        for (std::size_t i = 0; i < stream.size(); i += piece)
            parser.feed(std::string_view(stream).substr(i, piece), [&](const ClickEvent &e) { events.push_back(e); });
        ASSERT_EQ(events.size(), 2u) << "pieces of " << piece;
        EXPECT_EQ(events[0].name, "infohost");
        EXPECT_EQ(events[0].instance, "moscow");
        EXPECT_EQ(events[0].button, 1);
        // Braces and an escaped quote inside a string must not be taken for the object's
        // structure.
        EXPECT_EQ(events[1].instance, "broken {x}\"");
        EXPECT_EQ(events[1].button, 3);
    }
}

TEST(ClickStream, SkipsWhatIsNoClickAndGoesOn) {
    ClickStreamParser parser;
    std::vector<ClickEvent> events;
    std::string oversized = "{\"instance\":\"" + std::string(ClickStreamParser::kMaxObject, 'x') + "\",\"button\":1}";
    // The rejected objects lack a button or an instance, have the wrong type for one of them, are
    // not JSON, have a fractional button or exceed the size limit. The last object proves that the
    // parser recovers after them.
    parser.feed("[{\"instance\":\"a\"},{\"button\":2},{\"instance\":7,\"button\":1},{\"instance\":\"b\",\"button\":\"1\"},"
                "{broken},{\"instance\":\"c\",\"button\":2.5}," +
                    oversized + ",{\"instance\":\"after\",\"button\":2}",
                [&](const ClickEvent &e) { events.push_back(e); });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].instance, "after");
    EXPECT_EQ(events[0].button, 2);
    // A missing name is accepted and left empty. Telling infohost's blocks from others is tested
    // on the reader further down, not on the parser.
    EXPECT_EQ(events[0].name, "");
}

// i3bar sends one object per line: an object left open by junk ends at its
// line, and the click on the next line is taken.
TEST(ClickStream, TakesTheNextLineAfterJunk) {
    // The third string contains a null byte, so its length of 6 is given; without it the string
    // would end there and lose the quote.
    const std::string kJunk[] = {"{", "{\"instance\":\"x", std::string("\x01\xff{[\x00\"", 6), "{\"a\":[{"};
    for (const std::string &junk : kJunk) {
        ClickStreamParser parser;
        std::vector<ClickEvent> events;
        parser.feed(std::string("[\n") + junk + "\n,{\"instance\":\"after\",\"button\":1}\n",
                    [&](const ClickEvent &e) { events.push_back(e); });
        ASSERT_EQ(events.size(), 1u) << "after " << junk;
        EXPECT_EQ(events[0].instance, "after");
    }
}

// The seconds a stale instance has shown its fields: never below 0, even
// when the clock was set back past the time they came.
TEST(JsonFormat, StaleSecondsNeverGoBelowZero) {
    InstanceView view = Forecast();
    view.error = "Connection refused";
    std::vector<const InstanceView *> views = {&view};
    OutputSettings settings;
    settings.format = Format::Json;
    // With fetched at 1000 the clocks are -2600 and 1090, which must give 0 and 90. The closing
    // brace in the expected text keeps 0 or 90 from matching the start of a longer number.
    for (std::time_t now : {view.fetched - 3600, view.fetched + 90}) {
        OutputStream stream(settings);
        std::string line = stream.round(views, now);
        std::string expected = now < view.fetched ? "\"stale\":0}" : "\"stale\":90}";
        EXPECT_NE(line.find(expected), std::string::npos) << line;
    }
}

// Connects a reader to a pipe and collects what it calls back with. The callback runs beside the
// test, so mutex_ guards clicks_. As clicks_ and mutex_ are destroyed before reader_, the reader
// has to be stopped in TearDown, while they still exist.
class ClickPipe : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
    void TearDown() override {
        // Stopping comes first, because the reader may still be waiting on fds_[0]. Some tests
        // have stopped it already, so a second stop() must do no harm.
        reader_.stop();
        close(fds_[0]);
        // A test that closes the writing end itself sets it to -1, which prevents a second close
        // here.
        if (fds_[1] >= 0)
            close(fds_[1]);
    }
    void write(const std::string &text) { ASSERT_EQ(::write(fds_[1], text.data(), text.size()), ssize_t(text.size())); }
    bool waitFor(std::size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls until at least count clicks are in and gives up after 20 seconds, so a lost click
        // fails the test instead of hanging it. The inner block releases the lock before the
        // sleep; otherwise the callback could hardly add anything.
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (clicks_.size() >= count)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void start() {
        ASSERT_TRUE(reader_.start(fds_[0], [this](const std::string &instance, int button) {
            std::lock_guard<std::mutex> lock(mutex_);
            clicks_.emplace_back(instance, button);
        }));
    }

    int fds_[2] = {-1, -1};
    ClickReader reader_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, int>> clicks_;
};

TEST_F(ClickPipe, CallsBackForClicksOnInfohostsBlocksOnly) {
    start();
    // The foreign click comes first in the stream. If it were passed on, it would precede "moscow"
    // in the list and the final comparison would fail.
    write("[{\"name\":\"clock\",\"instance\":\"x\",\"button\":1}\n");
    write(",{\"name\":\"infohost\",\"instance\":\"moscow\",\"button\":1}\n");
    ASSERT_TRUE(waitFor(1));
    write(",{\"name\":\"infohost\",\"instance\":\"rates\",\"button\":3}\n");
    ASSERT_TRUE(waitFor(2));
    // The reader is still running, so the comparison takes the lock too.
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(clicks_, (std::vector<std::pair<std::string, int>>{{"moscow", 1}, {"rates", 3}}));
}

TEST_F(ClickPipe, StopEndsAReaderThatWaitsForInput) {
    start();
    auto stopping = std::chrono::steady_clock::now();
    // The writing end stays open and nothing is written, so neither data nor an end of input can
    // wake the reader; stop() has to do it.
    reader_.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
}

TEST_F(ClickPipe, TheEndOfTheInputEndsTheReader) {
    start();
    // No line break follows the object, so its closing brace must be enough for the click to be
    // delivered before the input ends.
    write("[{\"name\":\"infohost\",\"instance\":\"last\",\"button\":2}");
    close(fds_[1]);
    fds_[1] = -1;
    ASSERT_TRUE(waitFor(1));
    reader_.stop(); // the thread has ended or ends: either way stop() returns
}

} // namespace
