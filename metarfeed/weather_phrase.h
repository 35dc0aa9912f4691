// The present weather of a METAR ("-SN BR", "+TSRA", "VCSH") in words:
// each group becomes one English phrase ("light snow", "mist",
// "thunderstorm with heavy rain", "showers in the vicinity"), which the
// host may translate as a whole; the phrases are joined by "; ".
#pragma once

#include <cstddef>

namespace metarfeed {

// The phrase of one group into out (size bytes); false (out "") for a
// group of codes the decoder does not know, which is then shown as sent.
[[nodiscard]] bool WeatherGroupPhrase(const char *group, std::size_t length, char *out, std::size_t size);

// Every group of text, each phrase through translate (slot 0, or a copy),
// joined by "; " into out, cut to size.
using PhraseTranslation = void (*)(const char *english, char *out, std::size_t size);
void DescribeWeather(const char *text, PhraseTranslation translate, char *out, std::size_t size);

} // namespace metarfeed
