// GetResult: the error text alone, or each warning still in force as a
// step (Event, Severity, Level, Area, From, Until, Headline, Description),
// the steps apart by a field "-"; with none in force the one field
// "Warnings". Expiry is looked at here, so a warning that ended since the
// download is gone before the next one.
#include "alert_plugin.h"

#include "alertfeed_state.h"
#include "ecshttp.h"
#include "host_translation.h"
#include "text.h"
#include "warning_list.h"

namespace alertfeed {

namespace {

constexpr uint32_t kWordSize = 64;

// The words of the severities and levels, in English; the host translates them.
const char *const kSeverityWords[] = {"unknown", "minor", "moderate", "severe", "extreme"};
const char *const kLevelWords[] = {"", "green", "yellow", "orange", "red"};

void AddText(uint32_t list, const char *key, const char *value) {
    if (value[0] != '\0')
        HTTPClntReqFldSet(list, key, value, FIELD_SET_APPEND);
}

void AddWord(uint32_t list, const char *key, const char *english) {
    char word[kWordSize];
    TranslateInto(gModule.host, english, word, sizeof word);
    AddText(list, key, word);
}

// A severity's word in its own context: "moderate" is also a band of the
// air's quality, which other languages word otherwise.
void AddSeverity(uint32_t list, const char *english) {
    char word[kWordSize];
    TranslateInContext(gModule.host, "severity", english, word, sizeof word);
    AddText(list, "Severity", word);
}

} // namespace

uint32_t GetResult(void *block, const DisplayPrefs *, uint32_t output) {
    const AlertfeedInstance &instance = *static_cast<const AlertfeedInstance *>(block);
    if (instance.errorFlag != 0) {
        // The cycle stored the text terminated within the area.
        HTTPClntReqFldSet(output, "ERROR", instance.area.errorText, FIELD_SET_REPLACE);
        return 0;
    }
    if (instance.recordCount == 0)
        return 0;
    std::time_t now = gModule.clock != nullptr ? gModule.clock(nullptr) : std::time(nullptr);
    uint32_t count = instance.recordCount - 1 < kMaxWarnings ? instance.recordCount - 1 : kMaxWarnings;
    uint32_t shown = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const WarningRecord &warning = instance.area.records.warnings[i];
        if (!InForce(warning, now))
            continue;
        if (shown++ > 0)
            HTTPClntReqFldSet(output, "-", "-", FIELD_SET_APPEND);
        AddText(output, "Event", warning.event);
        int32_t severity = warning.severity >= 0 && warning.severity <= kSeverityExtreme ? warning.severity : 0;
        AddSeverity(output, kSeverityWords[severity]);
        if (warning.level >= 1 && warning.level <= 4)
            AddWord(output, "Level", kLevelWords[warning.level]);
        AddText(output, "Area", warning.area);
        AddText(output, "From", warning.from);
        AddText(output, "Until", warning.untilText);
        AddText(output, "Headline", warning.headline);
        AddText(output, "Description", warning.description);
    }
    if (shown == 0)
        AddWord(output, "Warnings", "none in force");
    return 0;
}

} // namespace alertfeed
