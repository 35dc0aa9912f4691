/*
 * Prepares the warnings of either reader for display and decides when one has ended. StoreWarnings
 * filters and orders a reader's list and copies its head into the fixed records of the instance.
 * InForce is the one rule for expiry, used for storing, for finding the next end and for showing
 * results.
 */
#include "warning_list.h"

#include <algorithm>
#include <cstring>

#include "text.h"

namespace alertfeed {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The first bytes of a well-formed UTF-8 text that fit limit bytes
// without splitting a character.
std::size_t Utf8Prefix(const char *text, std::size_t length, std::size_t limit) {
    if (length <= limit)
        return length;
    std::size_t end = limit;
    // With a three-byte character at 279 to 281 and a limit of 280, this steps back from its
    // second byte to 279.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

void CutDescription(const char *text, char (&out)[kDescriptionSize]) {
    // Holds 287 bytes of text, more than the limit, so a long text can be left early and still be
    // known to need a cut.
    char collapsed[kDescriptionLimit + 8];
    std::size_t length = 0;
    bool more = false;
    bool space = true; // no leading space
    for (const char *c = text; *c != '\0'; ++c) {
        if (IsSpace(*c)) {
            space = true;
            continue;
        }
        // The space is written only when another word follows, so trailing blanks do not count as
        // text that was cut.
        if (space && length > 0) {
            if (length == sizeof collapsed - 1) {
                more = true;
                break;
            }
            collapsed[length++] = ' ';
        }
        space = false;
        if (length == sizeof collapsed - 1) {
            more = true;
            break;
        }
        collapsed[length++] = *c;
    }
    collapsed[length] = '\0';
    if (!more && length <= kDescriptionLimit) {
        TextCopy(out, sizeof out, collapsed);
        return;
    }
    std::size_t kept = Utf8Prefix(collapsed, length, kDescriptionLimit);
    while (kept > 0 && collapsed[kept - 1] == ' ')
        --kept;
    // At most 280 bytes, three for the "…" and the terminator fill out exactly.
    TextCopyN(out, sizeof out, collapsed, kept);
    TextAppend(out, sizeof out, "\xE2\x80\xA6"); // "…"
}

bool InForce(const WarningRecord &warning, std::time_t now) {
    return warning.until > static_cast<int64_t>(now);
}

int64_t NextEnd(const AlertfeedInstance &instance, std::time_t now) {
    int64_t next = kNoEnd;
    if (instance.errorFlag != 0 || instance.recordCount == 0)
        return next;
    uint32_t count = std::min(instance.recordCount - 1, kMaxWarnings);
    for (uint32_t i = 0; i < count; ++i) {
        const WarningRecord &warning = instance.area.records.warnings[i];
        if (InForce(warning, now))
            next = std::min(next, warning.until);
    }
    return next;
}

void StoreWarnings(std::vector<WarningRecord> &found, std::time_t now, AlertfeedInstance &instance) {
    std::erase_if(found, [now](const WarningRecord &w) { return !InForce(w, now); });
    // Equal warnings keep the order of the reply, and an onset not given (0) comes first within
    // its severity.
    std::stable_sort(found.begin(), found.end(), [](const WarningRecord &a, const WarningRecord &b) {
        if (a.severity != b.severity)
            return a.severity > b.severity;
        return a.onset < b.onset;
    });
    std::size_t count = std::min<std::size_t>(found.size(), kMaxWarnings);
    for (std::size_t i = 0; i < count; ++i)
        instance.area.records.warnings[i] = found[i];
    instance.recordCount = 1 + static_cast<uint32_t>(count);
    // Must follow recordCount, which tells NextEnd how many records to look at.
    instance.nextEnd = NextEnd(instance, now);
}

} // namespace alertfeed
