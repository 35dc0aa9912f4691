// obsfeed: the latest decoded METAR report of one weather station from the
// National Weather Service, downloaded hourly. Setting: "ICAO", the
// station's four-letter code. Results: "Updated", the report's labelled
// lines, and "Windchill", "Dew Point" and "Temperature" in the display's
// unit. No InitModule or DoneModule, and no call into the host.
#include "export.h"
#include "plugin.h"
#include "report_host.h"
#include "station.h"

namespace {

const PluginInfo kInfo = {
    "metar",
    sizeof(ObsInstance),
    "METAR",
    "http://www.weather.gov/",
    "Internet Weather Source. National Weather Service.\n"
    "Current and recent METAR reports from around the world are available from the NWS.",
};

ObsInstance *AsStation(void *instance) {
    return static_cast<ObsInstance *>(instance);
}

} // namespace

PLUGIN_EXPORT const PluginInfo *GetInfo(void) {
    return &kInfo;
}

PLUGIN_EXPORT uint32_t Init(uint32_t settings, void *instance) {
    return obsfeed::Init(settings, AsStation(instance));
}

PLUGIN_EXPORT void Done(void *instance) {
    obsfeed::Done(AsStation(instance));
}

PLUGIN_EXPORT uint32_t Store(void *instance, uint32_t settings) {
    return obsfeed::Store(AsStation(instance), settings);
}

PLUGIN_EXPORT uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output) {
    return obsfeed::GetResult(AsStation(instance), prefs, output);
}

PLUGIN_EXPORT uint32_t Update(void *instance, uint32_t cancelSem) {
    return obsfeed::Update(AsStation(instance), cancelSem, obsfeed::ReportHost());
}
