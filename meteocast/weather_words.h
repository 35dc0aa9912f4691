// meteocast's condition words are the frame's table of WMO codes.
#pragma once

#include "weather_code_words.h"

namespace meteocast {

using ::WeatherCodeWords;

} // namespace meteocast
