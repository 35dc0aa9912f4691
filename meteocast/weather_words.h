// The WMO weather interpretation codes that the forecast gives, as the
// untranslated words meteocast shows for them.
#pragma once

#include <cstdint>

namespace meteocast {

// The words of code; nullptr for a code the table does not have.
const char *WeatherCodeWords(int32_t code);

} // namespace meteocast
