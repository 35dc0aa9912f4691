// alertfeed's readers on any file: the NWS reply and the MeteoAlarm feed
// into the records, then GetResult; the detail of a refusal. The records
// stay within their count, ordered, and every text within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "alert_plugin.h"
#include "alertfeed_state.h"
#include "document_file.h"
#include "ecshttp.h"
#include "warning_reader.h"
#include "terminated.h"

namespace {

// Ignores its argument and gives one instant, so a result that depends on the time is the same on
// every run of an input.
std::time_t FixedClock(std::time_t *) {
    return 1798156800; // 2026-12-25: the seeds' warnings are in force
}

bool RecordsSound(const alertfeed::AlertfeedInstance &instance) {
    // The count covers one record besides the warnings, hence the 1 here and the i + 1 below; a
    // count of 0 or 1 leaves the loop nothing to check.
    if (instance.recordCount > 1 + alertfeed::kMaxWarnings)
        return false;
    for (uint32_t i = 0; i + 1 < instance.recordCount; ++i) {
        const alertfeed::WarningRecord &w = instance.area.records.warnings[i];
        // The order matters: strlen runs on the description only after Terminated has passed it.
        if (!Terminated(w.event) || !Terminated(w.area) || !Terminated(w.from) || !Terminated(w.untilText) ||
            !Terminated(w.headline) || !Terminated(w.description) ||
            std::strlen(w.description) > alertfeed::kDescriptionLimit + 3)
            return false;
        if (w.severity < alertfeed::kSeverityUnknown || w.severity > alertfeed::kSeverityExtreme)
            return false;
        if (i > 0 && instance.area.records.warnings[i - 1].severity < w.severity)
            return false; // the most severe first
    }
    return true;
}

// Runs GetResult on whatever the reader left; the fields it puts into the list are not compared
// with anything.
void Show(alertfeed::AlertfeedInstance &instance) {
    uint32_t output = FIELD_LIST_NONE;
    if (HTTPClntReqFldCreate(&output) == 0) {
        DisplayPrefs prefs{0, DISPLAY_CELSIUS, "C"};
        alertfeed::GetResult(&instance, &prefs, output);
        HTTPClntReqFldDestroy(output);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const char *name = WriteDocumentFile(data, size);
    if (name == nullptr)
        return 0;
    alertfeed::gModule.clock = FixedClock;
    alertfeed::AlertfeedInstance instance{};
    alertfeed::ReadNwsReply(&instance, name);
    if (!RecordsSound(instance))
        std::abort();
    Show(instance);

    // Cleared so that no record of the first reader counts in the second check. The source, region
    // and language have to follow, as the reset would wipe them.
    instance = {};
    instance.source = alertfeed::Source::MeteoAlarm;
    std::strcpy(instance.region, "DE413");
    std::strcpy(instance.language, "en");
    alertfeed::ReadMeteoAlarmReply(&instance, name);
    if (!RecordsSound(instance))
        std::abort();
    Show(instance);

    char detail[64];
    // With no zero byte beforehand, a detail reported as read must have got its terminator from
    // the reader.
    std::memset(detail, 'x', sizeof detail);
    if (alertfeed::ReadProblemDetail(name, detail, sizeof detail) && !Terminated(detail))
        std::abort();
    return 0;
}
