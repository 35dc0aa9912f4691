// The WMO weather interpretation codes that Open-Meteo gives, as the
// untranslated words the forecast modules show for them (meteocast for the
// codes themselves, metnocast for its symbols mapped onto them), so that
// both give the host the same condition words and icons.
#pragma once

#include <cstdint>

// The words of code; nullptr for a code the table does not have.
const char *WeatherCodeWords(int32_t code);
