// {icon}: a symbol for what an instance reports. Weather modules give the
// weather of a forecast step, from their condition texts (obsfeed's
// "Weather" and "Sky conditions", meteocast's "Conditions", daycast's and
// sixcast's "Falls", sixcast's "Cloud Cover" percentage), in any language
// the host translated them into; ratefeed and ecbrates give the symbol of
// a currency (step N: the Nth), when that currency has one; a step with a
// "Severity" (a weather warning, alertfeed's) the warning sign.
#pragma once

#include <string>
#include <string_view>

#include "output.h"

enum class Weather { Unknown, Clear, MainlyClear, PartlyCloudy, Cloudy, Fog, Drizzle, Rain, Showers, Snow, Sleet,
                     Thunderstorm };

// The weather one condition text names (English, any case), Unknown when
// none: "light snow" is Snow, "overcast" Cloudy, "Chance of Rain" Rain.
Weather WeatherOf(std::string_view condition);

// The weather of step (0 or 1: the first) of fields, from the condition
// fields in order of how much they say; Unknown when none tells.
Weather StepWeather(const Fields &fields, int step);

// The icon of an instance's step in the set; empty when there is none.
std::string IconOf(const InstanceView &view, int step, IconSet icons);
