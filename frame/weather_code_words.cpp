#include "weather_code_words.h"

namespace {

struct CodeWords {
    int32_t code;
    const char *words;
};

// Every code of Open-Meteo's table; the words are the family's own, and
// metnocast maps its symbols onto the same codes.
constexpr CodeWords kCodes[] = {
    {0, "clear"},
    {1, "mainly clear"},
    {2, "partly cloudy"},
    {3, "overcast"},
    {45, "fog"},
    {48, "rime fog"},
    {51, "light drizzle"},
    {53, "drizzle"},
    {55, "dense drizzle"},
    {56, "light freezing drizzle"},
    {57, "freezing drizzle"},
    {61, "light rain"},
    {63, "rain"},
    {65, "heavy rain"},
    {66, "light freezing rain"},
    {67, "freezing rain"},
    {71, "light snow"},
    {73, "snow"},
    {75, "heavy snow"},
    {77, "snow grains"},
    {80, "light showers"},
    {81, "showers"},
    {82, "violent showers"},
    {85, "snow showers"},
    {86, "heavy snow showers"},
    {95, "thunderstorm"},
    {96, "thunderstorm with hail"},
    {99, "thunderstorm with heavy hail"},
};

} // namespace

const char *WeatherCodeWords(int32_t code) {
    for (const CodeWords &entry : kCodes) {
        if (entry.code == code)
            return entry.words;
    }
    return nullptr;
}
