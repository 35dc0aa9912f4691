/*
 * Carries a weather forecast from its location setting to the fields shown. InitModule fills the
 * state the instances share: host, request prefix and word table. Init stores the location id in
 * the host's block, and Update checks the host's clock against the schedule. When a download is
 * due, the download cycle calls back ComposeAddress for the URL and ReadDownload for the reply.
 * GetResult only formats what the last cycle left, either records or an error text.
 */
#include "forecast_plugin.h"

#include "decimal.h"
#include "display_suffix.h"
#include "download_cycle.h"
#include "ecshttp.h"
#include "forecast_reader.h"
#include "forecast_schedule.h"
#include "request_address.h"
#include "request_headers.h"
#include "sixcast_state.h"
#include "temperature_text.h"
#include "text.h"

namespace sixcast {

ModuleState gModule = {nullptr, ""};

namespace {

constexpr uint32_t kSettingSize = 32;
constexpr uint32_t kResultTextSize = 32;

const PluginInfo kInfo = {
    "rp5",
    sizeof(SixcastInstance),
    kServiceHost,
    kServiceHome,
    "Weather forecast the next six days and the information on actual weather.",
};

SixcastInstance &Instance(void *block) {
    return *static_cast<SixcastInstance *>(block);
}

uint32_t ComposeAddress(void *block, char *url, uint32_t size) {
    TextFormat(url, size, "%s%u", gModule.requestPrefix, Instance(block).locationId);
    return 1;
}

void ReadDownload(void *block, char *fileName) {
    ReadForecastDocument(&Instance(block), fileName);
}

// Lends the cycle the instance's error flag, text area and record count, so a failure is recorded
// where GetResult looks for it.
uint32_t Download(SixcastInstance &instance, uint32_t cancelSem) {
    ErrorArea area{&instance.errorFlag, instance.area.errorText, kRecordAreaSize, &instance.recordCount};
    return RunDownloadCycle(
        AreaFileCycle(gModule.host, &instance, instance.headers, ComposeAddress, ReadDownload, &area), cancelSem);
}

// WordText may return nullptr, which the text functions below should not be handed.
const char *WordOrEmpty(int32_t word) {
    const char *text = WordText(word);
    return text != nullptr ? text : "";
}

// Appends instead of replacing, because each record brings the same keys and a replacement would
// keep only the last one.
void AddField(uint32_t output, const char *key, const char *value) {
    HTTPClntReqFldSet(output, key, value, FIELD_SET_APPEND);
}

void AddRecord(uint32_t output, const ForecastRecord &record, const DisplayPrefs *prefs) {
    AddField(output, "Time", record.time);
    AddField(output, "Cloud Cover", record.cloudCover);
    AddField(output, "Pressure", record.pressure);
    // A record without a temperature gets no such field, while the other fields are added even
    // when their text is empty.
    if (record.temperature != NO_TEMPERATURE) {
        int32_t shown = DisplayDegrees(gModule.host, prefs, record.temperature);
        char suffix[kDisplaySuffixSize];
        ReadDisplaySuffix(prefs, suffix);
        char text[kResultTextSize];
        TextFormat(text, sizeof text, "%d%s", shown, suffix);
        AddField(output, "Temperature", text);
    }
    AddField(output, "Humidity", record.humidity);
    // Direction, comma and velocity, cut to 31 bytes; a translated word (or
    // unit) that must be cut loses whole characters only.
    char wind[kResultTextSize] = "";
    // The comma is added in any case, so an unknown direction gives ", " and the velocity.
    TextAppendUtf8(wind, sizeof wind, WordOrEmpty(record.windDirection));
    TextAppend(wind, sizeof wind, ", ");
    TextAppendUtf8(wind, sizeof wind, record.windVelocity);
    AddField(output, "Wind", wind);
    AddField(output, "Falls", WordOrEmpty(record.falls));
}

} // namespace

const PluginInfo *GetInfo() {
    return &kInfo;
}

void InitModule(const HostServices *host) {
    gModule.host = host;
    MakeRequestPrefixFromEnvironment(gModule.requestPrefix);
    MakeWordTable(host);
}

// Clearing the host makes a later Update return 0 before it touches the clock.
void DoneModule() {
    FreeWordTable();
    gModule.host = nullptr;
}

uint32_t Init(uint32_t settings, void *block) {
    char value[kSettingSize] = ""; // a missing key reads as the empty text
    HTTPClntReqFldGet(settings, kSettingKey, value, sizeof value);
    uint32_t locationId = 0;
    // Parsed before the block is touched, so a bad setting leaves the instance unwritten and no
    // header list behind.
    if (!ReadLocationId(value, &locationId))
        return INIT_BAD_SETTINGS;

    SixcastInstance &instance = Instance(block);
    instance.headers = CreateRequestHeaders(kAcceptDocuments);
    instance.locationId = locationId;
    // kNoSlot marks an instance that has never downloaded, which makes its first Update due at
    // once.
    instance.nextSlot = kNoSlot;
    instance.lastAsked = kNoSlot;
    instance.recordCount = 0;
    instance.errorFlag = 0;
    return INIT_READY;
}

void Done(void *block) {
    SixcastInstance &instance = Instance(block);
    DestroyRequestHeaders(instance.headers);
    // The block then no longer names the destroyed list.
    instance.headers = FIELD_LIST_NONE;
}

uint32_t Store(void *block, uint32_t settings) {
    char value[kSettingSize];
    TextFormat(value, sizeof value, "%u", Instance(block).locationId);
    HTTPClntReqFldSet(settings, kSettingKey, value, FIELD_SET_REPLACE);
    return 0;
}

uint32_t GetResult(void *block, const DisplayPrefs *prefs, uint32_t output) {
    const SixcastInstance &instance = Instance(block);
    // The flag decides which member of area is read, so it is tested before any record.
    if (instance.errorFlag != 0) {
        // The cycle stored the text terminated within the area.
        HTTPClntReqFldSet(output, "ERROR", instance.area.errorText, FIELD_SET_REPLACE);
        return 0;
    }
    // Keeps the loop inside the record array whatever the count says.
    uint32_t count = instance.recordCount < kMaxRecords ? instance.recordCount : kMaxRecords;
    for (uint32_t i = 0; i < count; ++i) {
        // A separator goes between records only: three records give two "-" fields.
        if (i > 0)
            AddField(output, "-", "-");
        AddRecord(output, instance.area.records[i], prefs);
    }
    return 0;
}

uint32_t Update(void *block, uint32_t cancelSem) {
    const HostServices *host = gModule.host;
    // Without the host's clock no schedule can be kept, so nothing is downloaded.
    if (host == nullptr || host->timeOfDay == nullptr)
        return 0;
    TimeOfDay now{0, 0};
    host->timeOfDay(&now);
    uint32_t key = ScheduleKey(now);

    // The first Update downloads at once; later ones when the next time
    // came since the previous one, however long ago that was, so that one
    // download makes up every time missed meanwhile.
    SixcastInstance &instance = Instance(block);
    // The test needs the time of the previous call, so lastAsked is replaced only afterwards. It
    // is replaced even when nothing is due, so the next call checks just the span since this one.
    bool due = instance.nextSlot == kNoSlot || SlotPassed(instance.nextSlot, instance.lastAsked, key);
    instance.lastAsked = key;
    if (!due)
        return 0;
    // Set before the download and whatever its outcome, so a failed one is not repeated until the
    // next slot.
    instance.nextSlot = FirstSlotAfter(key);
    return Download(instance, cancelSem);
}

} // namespace sixcast
