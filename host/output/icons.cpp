/*
 * Picks a symbol for one step of an instance's fields. Currency modules are handled first, then
 * steps with a severity, and whatever remains is treated as weather. Weather is found in two
 * stages: text or a cloud percentage becomes a Weather value, and that value selects a row of the
 * icon table. The lookups keep no state, and an empty string means that there is no icon.
 */
#include "icons.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "template.h"
#include "translation.h"

namespace {

// One row of an ordered substring search. The word must be lower case because WeatherOf lowers the
// condition before searching, and a row whose word contains an earlier row's word would never be
// reached.
struct Keyword {
    const char *word; // lower case
    Weather weather;
};

// The first match wins: a storm before its rain, "partly cloudy" before
// "cloudy", rain with snow as sleet.
constexpr Keyword kKeywords[] = {
    {"thunder", Weather::Thunderstorm},
    {"sleet", Weather::Sleet},               {"freezing", Weather::Sleet},
    {"snow with a rain", Weather::Sleet},    {"ice pellets", Weather::Sleet},
    {"snow", Weather::Snow},                 {"flurr", Weather::Snow},
    {"shower", Weather::Showers},            {"drizzle", Weather::Drizzle},
    {"rain", Weather::Rain},                 {"fog", Weather::Fog},
    {"mist", Weather::Fog},                  {"haze", Weather::Fog},
    {"smoke", Weather::Fog},                 {"partly", Weather::PartlyCloudy},
    {"scattered", Weather::PartlyCloudy},    {"few clouds", Weather::PartlyCloudy},
    {"mostly cloudy", Weather::Cloudy},      {"overcast", Weather::Cloudy},
    {"cloudy", Weather::Cloudy},             {"mainly clear", Weather::MainlyClear},
    {"mostly clear", Weather::MainlyClear},  {"mostly sunny", Weather::MainlyClear},
    {"fair", Weather::MainlyClear},          {"clear", Weather::Clear},
    {"sunny", Weather::Clear},
};

// sixcast's cloud cover, "70%".
Weather CloudCoverWeather(const std::string &value) {
    // Without this test atoi would turn a text that is no number into 0, and so into Clear.
    if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0])))
        return Weather::Unknown;
    // Reading stops at the percent sign, so "70%" gives 70 and is PartlyCloudy, while "71%" is
    // Cloudy.
    int percent = std::atoi(value.c_str());
    if (percent <= 10)
        return Weather::Clear;
    if (percent <= 30)
        return Weather::MainlyClear;
    if (percent <= 70)
        return Weather::PartlyCloudy;
    return Weather::Cloudy;
}

struct Icons {
    Weather weather;
    const char *unicode;
    const char *nerd; // Nerd Fonts' weather glyphs
};

// Each Weather except Unknown has a row; a new enumerator without one would show no icon. Some
// rows share a Unicode symbol, such as Snow and Sleet, though their Nerd Fonts glyphs differ.
constexpr Icons kIcons[] = {
    {Weather::Clear, "\u2600", "\ue30d"},          {Weather::MainlyClear, "\U0001F324", "\ue30c"},
    {Weather::PartlyCloudy, "\u26C5", "\ue302"},   {Weather::Cloudy, "\u2601", "\ue312"},
    {Weather::Fog, "\U0001F32B", "\ue313"},        {Weather::Drizzle, "\U0001F326", "\ue31b"},
    {Weather::Rain, "\U0001F327", "\ue318"},       {Weather::Showers, "\U0001F326", "\ue319"},
    {Weather::Snow, "\U0001F328", "\ue31a"},       {Weather::Sleet, "\U0001F328", "\ue316"},
    {Weather::Thunderstorm, "\u26C8", "\ue31d"},
};

struct Currency {
    const char *code;
    const char *symbol;
};

constexpr Currency kCurrencies[] = {
    {"USD", "$"},      {"EUR", "\u20AC"}, {"GBP", "\u00A3"}, {"JPY", "\u00A5"}, {"CNY", "\u00A5"},
    {"INR", "\u20B9"}, {"KRW", "\u20A9"}, {"TRY", "\u20BA"}, {"UAH", "\u20B4"}, {"KZT", "\u20B8"},
    {"VND", "\u20AB"}, {"AZN", "\u20BC"}, {"GEL", "\u20BE"}, {"AMD", "\u058F"}, {"RUB", "\u20BD"},
};

// ratefeed's and ecbrates' values start with the currency's code: "USD
// 78,7384 rub". Each currency is a step of its own: step N is the Nth field.
std::string CurrencyIcon(const Fields &fields, int step) {
    // Steps 0 and 1 both mean index 0, and step 3 means index 2. A step past the last field has no
    // icon.
    std::size_t at = step > 0 ? static_cast<std::size_t>(step - 1) : 0;
    if (at >= fields.size())
        return {};
    const std::string &value = fields[at].second;
    for (const Currency &currency : kCurrencies) {
        // The code must be the whole value or be followed by a space, so "USD 78,7384 rub" gives
        // the dollar sign but "USDT 1" does not. A value shorter than three characters fails the
        // comparison, so value[3] is not reached for it.
        if (value.compare(0, 3, currency.code) == 0 && (value.size() == 3 || value[3] == ' '))
            return currency.symbol;
    }
    return {};
}

} // namespace

Weather WeatherOf(std::string_view condition) {
    std::string lower(condition);
    // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
    // of non-ASCII text can have as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Table order decides between several matches: "Light Rain Showers" contains both "shower" and
    // "rain", and becomes Showers because that row comes first.
    for (const Keyword &keyword : kKeywords) {
        if (lower.find(keyword.word) != std::string::npos)
            return keyword.weather;
    }
    return Weather::Unknown;
}

Weather StepWeather(const Fields &fields, int step) {
    int n = step == 0 ? 1 : step;
    for (const char *key : {"Weather", "Conditions", "Falls", "Sky conditions"}) {
        if (const std::string *value = FieldValue(fields, key, n)) {
            // The keywords are English, so a translated value is turned back before the search. A
            // text that matches no keyword does not end the search; the next key is tried.
            Weather weather = WeatherOf(UntranslatedText(*value));
            if (weather != Weather::Unknown)
                return weather;
        }
    }
    // The percentage is the last resort, used only when no condition text was recognised.
    const std::string *cover = FieldValue(fields, "Cloud Cover", n);
    return cover != nullptr ? CloudCoverWeather(*cover) : Weather::Unknown;
}

std::string IconOf(const InstanceView &view, int step, IconSet icons) {
    if (icons == IconSet::None)
        return {};
    // A currency module returns here even when no symbol is found, and its symbol is the same in
    // both icon sets.
    if (view.module == "ratefeed" || view.module == "ecbrates")
        return CurrencyIcon(view.fields, step);
    if (FieldValue(view.fields, "Severity", step == 0 ? 1 : step) != nullptr) // a weather warning (alertfeed)
        return icons == IconSet::Nerd ? "\uf071" : "\u26A0";
    Weather weather = StepWeather(view.fields, step);
    // Unknown has no row, so it falls through to the empty result.
    for (const Icons &entry : kIcons) {
        if (entry.weather == weather)
            return icons == IconSet::Nerd ? entry.nerd : entry.unicode;
    }
    return {};
}
