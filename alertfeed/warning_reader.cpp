#include "warning_reader.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "json_reply.h"
#include "text.h"
#include "warning_list.h"
#include "warning_time.h"

namespace alertfeed {

namespace {

// MeteoAlarm nests a geocode's value ten levels down (warnings, alert,
// info, area, geocode); anything deeper is dropped while parsing.
constexpr int kMaxDepth = 12;
// A country's feed of some hundred warnings in two languages holds tens of
// thousands of values; past this many the rest is dropped, which keeps the
// tree of the densest reply the file limit lets in near 30 MiB.
constexpr std::size_t kMaxValues = 250000;

std::time_t Now() {
    return gModule.clock != nullptr ? gModule.clock(nullptr) : std::time(nullptr);
}

// The text of a string member, "" when it is absent or not a string.
void MemberText(const Json *object, const char *key, char *out, std::size_t size) {
    out[0] = '\0';
    StringText(Member(object, key), out, size);
}

bool MemberIs(const Json *object, const char *key, const char *word) {
    char text[32];
    MemberText(object, key, text, sizeof text);
    return strcasecmp(text, word) == 0;
}

// A cancellation, a test or an exercise is no warning in force.
bool IsActualWarning(const Json *object) {
    char status[32];
    MemberText(object, "status", status, sizeof status);
    return !MemberIs(object, "messageType", "Cancel") && !MemberIs(object, "msgType", "Cancel") &&
           (status[0] == '\0' || strcasecmp(status, "Actual") == 0);
}

// The first of two members that holds a time: its moment into *moment
// and its text as shown into shown; both untouched when neither does.
void FirstTime(const Json *info, const char *key, const char *otherKey, const CountryDate &country, int64_t *moment,
               char (&shown)[kTimeTextSize]) {
    for (const char *name : {key, otherKey}) {
        char text[64];
        MemberText(info, name, text, sizeof text);
        if (ParseWarningTime(text, moment)) {
            FormatWarningTime(text, country, shown, sizeof shown);
            return;
        }
    }
}

// Onset (else the effective time) and end (ends, else expires).
void ReadTimes(const Json *info, const CountryDate &country, WarningRecord &warning) {
    warning.onset = 0;
    FirstTime(info, "onset", "effective", country, &warning.onset, warning.from);
    warning.until = kNoEnd;
    FirstTime(info, "ends", "expires", country, &warning.until, warning.untilText);
}

// The texts every warning has.
void ReadTexts(const Json *info, const char *areaDesc, WarningRecord &warning) {
    MemberText(info, "event", warning.event, sizeof warning.event);
    TextCopy(warning.area, sizeof warning.area, areaDesc);
    MemberText(info, "headline", warning.headline, sizeof warning.headline);
    const Json *value = Member(info, "description");
    if (value != nullptr && value->is_string())
        CutDescription(value->get_ref<const std::string &>().c_str(), warning.description);
}

WarningRecord EmptyWarning() {
    WarningRecord warning;
    std::memset(&warning, 0, sizeof warning);
    return warning;
}

// The info block in the instance's language ("en" takes "en-GB"), else
// the first one.
const Json *InfoInLanguage(const Json *infos, const char *language) {
    const Json *first = Element(infos, 0);
    if (infos == nullptr || !infos->is_array() || language[0] == '\0')
        return first;
    std::size_t length = std::strlen(language);
    for (const Json &info : *infos) {
        char tag[kLanguageSize + 8];
        MemberText(&info, "language", tag, sizeof tag);
        if (strncasecmp(tag, language, length) == 0 && (tag[length] == '\0' || tag[length] == '-'))
            return &info;
    }
    return first;
}

// The area of info that the region names: its areaDesc or one of its
// geocodes' values (EMMA_ID, NUTS), compared regardless of ASCII case.
const Json *MatchingArea(const Json *info, const char *region) {
    const Json *areas = Member(info, "area");
    if (areas == nullptr || !areas->is_array())
        return nullptr;
    for (const Json &area : *areas) {
        char name[kAreaSize];
        MemberText(&area, "areaDesc", name, sizeof name);
        if (strcasecmp(name, region) == 0)
            return &area;
        const Json *geocodes = Member(&area, "geocode");
        if (geocodes == nullptr || !geocodes->is_array())
            continue;
        for (const Json &geocode : *geocodes) {
            char code[kRegionSize];
            MemberText(&geocode, "value", code, sizeof code);
            if (code[0] != '\0' && strcasecmp(code, region) == 0)
                return &area;
        }
    }
    return nullptr;
}

// The area of the chosen info block that the region names. A block in
// another language may name it in its own words: then the chosen block's
// area at the same place, as the blocks list the same areas.
const Json *RegionArea(const Json *infos, const Json *chosen, const char *region) {
    if (const Json *area = MatchingArea(chosen, region); area != nullptr)
        return area;
    if (infos == nullptr || !infos->is_array())
        return nullptr;
    for (const Json &other : *infos) {
        const Json *area = MatchingArea(&other, region);
        if (area == nullptr)
            continue;
        const Json *areas = Member(&other, "area");
        std::size_t index = static_cast<std::size_t>(area - &(*areas)[0]);
        const Json *same = Element(Member(chosen, "area"), index);
        return same != nullptr ? same : area;
    }
    return nullptr;
}

// The value of the CAP parameter name ("awareness_level"), "" without one.
void Parameter(const Json *info, const char *name, char *out, std::size_t size) {
    out[0] = '\0';
    const Json *parameters = Member(info, "parameter");
    if (parameters == nullptr || !parameters->is_array())
        return;
    for (const Json &parameter : *parameters) {
        if (MemberIs(&parameter, "valueName", name)) {
            MemberText(&parameter, "value", out, size);
            return;
        }
    }
}

} // namespace

int32_t SeverityOfWord(const char *word) {
    static const char *const kWords[] = {"unknown", "minor", "moderate", "severe", "extreme"};
    for (int32_t i = 1; i < 5; ++i) {
        if (strcasecmp(word, kWords[i]) == 0)
            return i;
    }
    return kSeverityUnknown;
}

int32_t AwarenessLevel(const char *text) {
    static const char *const kColours[] = {"green", "yellow", "orange", "red"};
    const char *colour = std::strchr(text, ';');
    if (colour == nullptr)
        return 0;
    ++colour;
    while (*colour == ' ')
        ++colour;
    for (int32_t i = 0; i < 4; ++i) {
        std::size_t length = std::strlen(kColours[i]);
        if (strncasecmp(colour, kColours[i], length) == 0 && (colour[length] == ';' || colour[length] == '\0'))
            return i + 1;
    }
    return 0;
}

void ReadNwsReply(AlertfeedInstance *instance, const char *fileName) {
    instance->recordCount = 0;
    Json reply = LoadJsonReply(fileName, kMaxDepth, kMaxValues);
    const Json *features = Member(&reply, "features");
    if (features == nullptr || !features->is_array())
        return;
    CountryDate country = QueryCountryDate();
    std::vector<WarningRecord> found;
    for (const Json &feature : *features) {
        const Json *properties = Member(&feature, "properties");
        if (properties == nullptr || !properties->is_object() || !IsActualWarning(properties))
            continue;
        WarningRecord warning = EmptyWarning();
        char severity[32];
        MemberText(properties, "severity", severity, sizeof severity);
        warning.severity = SeverityOfWord(severity);
        char area[kAreaSize];
        MemberText(properties, "areaDesc", area, sizeof area);
        ReadTexts(properties, area, warning);
        ReadTimes(properties, country, warning);
        found.push_back(warning);
    }
    StoreWarnings(found, Now(), *instance);
}

void ReadMeteoAlarmReply(AlertfeedInstance *instance, const char *fileName) {
    instance->recordCount = 0;
    Json reply = LoadJsonReply(fileName, kMaxDepth, kMaxValues);
    const Json *warnings = Member(&reply, "warnings");
    if (warnings == nullptr || !warnings->is_array())
        return;
    CountryDate country = QueryCountryDate();
    std::vector<WarningRecord> found;
    for (const Json &entry : *warnings) {
        const Json *alert = Member(&entry, "alert");
        if (alert == nullptr || !alert->is_object() || !IsActualWarning(alert))
            continue;
        const Json *info = InfoInLanguage(Member(alert, "info"), instance->language);
        const Json *area = RegionArea(Member(alert, "info"), info, instance->region);
        if (area == nullptr)
            continue;
        WarningRecord warning = EmptyWarning();
        char level[64];
        Parameter(info, "awareness_level", level, sizeof level);
        warning.level = AwarenessLevel(level);
        char severity[32];
        MemberText(info, "severity", severity, sizeof severity);
        // The colour is MeteoAlarm's own scale: yellow moderate, orange
        // severe, red extreme.
        warning.severity = warning.level >= 1 ? warning.level : SeverityOfWord(severity);
        char areaDesc[kAreaSize];
        MemberText(area, "areaDesc", areaDesc, sizeof areaDesc);
        ReadTexts(info, areaDesc, warning);
        ReadTimes(info, country, warning);
        found.push_back(warning);
    }
    StoreWarnings(found, Now(), *instance);
}

bool ReadProblemDetail(const char *fileName, char *text, uint32_t size) {
    Json reply = LoadJsonReply(fileName);
    if (!reply.is_object())
        return false;
    if (StringText(Member(&reply, "detail"), text, size) && text[0] != '\0')
        return true;
    return StringText(Member(&reply, "title"), text, size) && text[0] != '\0';
}

} // namespace alertfeed
