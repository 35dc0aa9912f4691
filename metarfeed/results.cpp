// GetResult: the records as fields, the temperatures in the unit of the
// display.
#include "display_suffix.h"
#include "ecshttp.h"
#include "metar_instance.h"
#include "metarfeed.h"
#include "temperature_text.h"
#include "text.h"

namespace metarfeed {

namespace {

constexpr uint32_t kTemperatureTextSize = 16; // "%d%s", at most 15 characters

// Empty texts are left out, as the decoded reports leave out what a
// station does not report.
void AddText(uint32_t output, const char *key, const char *value) {
    if (value[0] != '\0')
        HTTPClntReqFldSet(output, key, value, FIELD_SET_APPEND);
}

// Converts from the stored Celsius value at each call, so one download serves displays with
// different units.
void AddDegrees(uint32_t output, const char *key, int32_t celsius, const DisplayPrefs *prefs, const char *suffix) {
    if (celsius == NO_TEMPERATURE)
        return;
    char text[kTemperatureTextSize];
    TextFormat(text, sizeof text, "%d%s", DisplayDegrees(gModule.host, prefs, celsius), suffix);
    HTTPClntReqFldSet(output, key, text, FIELD_SET_APPEND);
}

// Every station uses the same keys, so the fields are appended; replacing them would leave only
// the last station's. The calls below set the order of the fields.
void AddStation(uint32_t output, const StationRecord &record, const DisplayPrefs *prefs, const char *suffix) {
    AddText(output, "Station", record.station);
    AddText(output, "Updated", record.updated);
    AddText(output, "Wind", record.wind);
    AddText(output, "Visibility", record.visibility);
    AddText(output, "Sky conditions", record.sky);
    AddText(output, "Weather", record.weather);
    AddText(output, "Relative Humidity", record.humidity);
    AddText(output, "Pressure (altimeter)", record.pressure);
    AddDegrees(output, "Dew Point", record.dewPoint, prefs, suffix);
    AddDegrees(output, "Temperature", record.temperature, prefs, suffix);
    AddText(output, "Flight category", record.category);
    AddText(output, "Report", record.report);
}

} // namespace

// Works only from what the last Update left in the block and changes nothing there. The return
// value is 0 except when the "ERROR" field could not be set.
uint32_t GetResult(void *block, const DisplayPrefs *prefs, uint32_t output) {
    const MetarInstance &instance = *static_cast<const MetarInstance *>(block);
    // The flag decides how the area is read: as error text when set, as records otherwise. It
    // therefore comes before any look at the records.
    if (instance.errorFlag != 0) {
        char text[kRecordAreaSize];
        TextCopyN(text, sizeof text, instance.area.errorText, kRecordAreaSize);
        return HTTPClntReqFldSet(output, "ERROR", text, FIELD_SET_APPEND) == 0 ? 0 : 1;
    }
    char suffix[kDisplaySuffixSize];
    ReadDisplaySuffix(prefs, suffix);
    // Zero before the first reply, which then adds no field and still returns 0.
    uint32_t count = instance.recordCount < kMaxStations ? instance.recordCount : kMaxStations;
    for (uint32_t i = 0; i < count; ++i) {
        // Put before each station but the first, so two stations get one separator and a single
        // station none.
        if (i > 0)
            HTTPClntReqFldSet(output, "-", "-", FIELD_SET_APPEND);
        AddStation(output, instance.area.records[i], prefs, suffix);
    }
    return 0;
}

} // namespace metarfeed
