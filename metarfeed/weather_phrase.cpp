/*
 * Decodes the groups of a weather text into English phrases. DescribeWeather splits the text at
 * blanks, and WeatherGroupPhrase handles one group: ReadGroup breaks it into intensity or
 * vicinity, descriptor and phenomena, and ComposePhrase puts these into English word order. Only
 * the finished phrase is translated, and a group that does not decode to its last character is
 * passed on as sent.
 */
#include "weather_phrase.h"

#include <cstring>

#include "text.h"

namespace metarfeed {

namespace {

constexpr std::size_t kPhraseSize = 96;
constexpr std::size_t kMaxPhenomena = 3; // "RASNPL" is as many as a group holds

struct Code {
    const char *code;
    const char *words;
};

constexpr Code kPhenomena[] = {
    {"DZ", "drizzle"},   {"RA", "rain"},          {"SN", "snow"},         {"SG", "snow grains"},
    {"IC", "ice crystals"}, {"PL", "ice pellets"}, {"GR", "hail"},        {"GS", "small hail"},
    {"UP", "unknown precipitation"}, {"BR", "mist"}, {"FG", "fog"},       {"FU", "smoke"},
    {"VA", "volcanic ash"}, {"DU", "dust"},       {"SA", "sand"},         {"HZ", "haze"},
    {"PY", "spray"},     {"PO", "dust whirls"},   {"SQ", "squalls"},      {"FC", "funnel cloud"},
    {"SS", "sandstorm"}, {"DS", "duststorm"},
};

// ComposePhrase uses these values as indexes into its word table, so a change of order here needs
// the same change there.
enum class Descriptor { None, Shallow, Patches, Partial, LowDrifting, Blowing, Showers, Thunderstorm, Freezing };

struct DescriptorCode {
    const char *code;
    Descriptor descriptor;
};

constexpr DescriptorCode kDescriptors[] = {
    {"MI", Descriptor::Shallow},     {"BC", Descriptor::Patches}, {"PR", Descriptor::Partial},
    {"DR", Descriptor::LowDrifting}, {"BL", Descriptor::Blowing}, {"SH", Descriptor::Showers},
    {"TS", Descriptor::Thunderstorm}, {"FZ", Descriptor::Freezing},
};

// Compares just two characters, because code points into a longer group that goes on after them.
// The caller makes sure that two are left.
const char *PhenomenonWords(const char *code) {
    for (const Code &entry : kPhenomena)
        if (std::strncmp(entry.code, code, 2) == 0)
            return entry.words;
    return nullptr;
}

// Leaves out untouched when nothing matches, so the group keeps Descriptor::None.
bool ReadDescriptor(const char *code, Descriptor *out) {
    for (const DescriptorCode &entry : kDescriptors) {
        if (std::strncmp(entry.code, code, 2) == 0) {
            *out = entry.descriptor;
            return true;
        }
    }
    return false;
}

// What a group says, read from its codes.
struct Group {
    const char *intensity = "";  // "light ", "heavy " or ""
    bool vicinity = false;
    Descriptor descriptor = Descriptor::None;
    const char *phenomena[kMaxPhenomena] = {};
    std::size_t count = 0;
};

// Reads from left to right, each part optional: "+TSRA" gives "heavy ", Thunderstorm and "rain". A
// sign and "VC" exclude each other. On false the group may be partly filled and must not be used.
bool ReadGroup(const char *at, std::size_t length, Group *group) {
    const char *end = at + length;
    if (at < end && (*at == '-' || *at == '+')) {
        group->intensity = *at == '-' ? "light " : "heavy ";
        ++at;
    } else if (end - at >= 2 && std::strncmp(at, "VC", 2) == 0) {
        group->vicinity = true;
        at += 2;
    }
    if (end - at >= 2 && ReadDescriptor(at, &group->descriptor))
        at += 2;
    // Takes the rest in pairs; one unknown pair, or a fourth phenomenon, rejects the whole group.
    while (end - at >= 2) {
        const char *words = PhenomenonWords(at);
        if (words == nullptr || group->count == kMaxPhenomena)
            return false;
        group->phenomena[group->count++] = words;
        at += 2;
    }
    // A single character left over ("RAS") fails, and so does a sign or "VC" with nothing after
    // it.
    return at == end && (group->count > 0 || group->descriptor != Descriptor::None);
}

// "rain", "rain and snow", "rain and snow and ice pellets".
void AppendPhenomena(const Group &group, char *out, std::size_t size) {
    for (std::size_t i = 0; i < group.count; ++i) {
        if (i > 0)
            TextAppend(out, size, " and ");
        TextAppend(out, size, group.phenomena[i]);
    }
}

void ComposePhrase(const Group &group, char *out, std::size_t size) {
    out[0] = '\0';
    // "+FC" has a word of its own and would otherwise read "heavy funnel cloud". The test compares
    // the words themselves, so it depends on the texts in kPhenomena and ReadGroup staying the
    // same.
    bool tornado = group.count == 1 && std::strcmp(group.phenomena[0], "funnel cloud") == 0 &&
                   std::strcmp(group.intensity, "heavy ") == 0 && group.descriptor == Descriptor::None;
    if (tornado) {
        TextCopy(out, size, "tornado");
        return;
    }
    switch (group.descriptor) {
    case Descriptor::Thunderstorm:
        if (group.count == 0) {
            TextFormat(out, size, "%sthunderstorm", group.intensity);
        } else {
            // The intensity belongs to what falls: "+TSRA" is "thunderstorm with heavy rain",
            // while "+TS" alone is "heavy thunderstorm".
            TextFormat(out, size, "thunderstorm with %s", group.intensity);
            AppendPhenomena(group, out, size);
        }
        break;
    case Descriptor::Showers:
        TextCopy(out, size, group.intensity);
        AppendPhenomena(group, out, size);
        // "-SHRA" ends as "light rain showers"; "VCSH" has no phenomenon and so needs the word
        // without the leading blank.
        TextAppend(out, size, group.count > 0 ? " showers" : "showers");
        break;
    case Descriptor::None:
        TextCopy(out, size, group.intensity);
        AppendPhenomena(group, out, size);
        break;
    default: {
        // Indexed by Descriptor; the empty entries at 0, 6 and 7 belong to None, Showers and
        // Thunderstorm, which have their own cases. "-FZDZ" takes entry 8 and becomes "light
        // freezing drizzle".
        static constexpr const char *kWords[] = {"", "shallow ", "patches of ", "partial ", "low drifting ",
                                                 "blowing ", "", "", "freezing "};
        TextFormat(out, size, "%s%s", group.intensity, kWords[static_cast<int>(group.descriptor)]);
        AppendPhenomena(group, out, size);
        break;
    }
    }
    if (group.vicinity)
        TextAppend(out, size, " in the vicinity");
}

} // namespace

bool WeatherGroupPhrase(const char *group, std::size_t length, char *out, std::size_t size) {
    Group read;
    if (size == 0)
        return false;
    out[0] = '\0';
    if (!ReadGroup(group, length, &read))
        return false;
    ComposePhrase(read, out, size);
    return true;
}

void DescribeWeather(const char *text, PhraseTranslation translate, char *out, std::size_t size) {
    if (size == 0)
        return;
    out[0] = '\0';
    const char *at = text;
    for (;;) {
        // Skips leading, repeated and trailing blanks, so no empty group reaches the decoder.
        while (*at == ' ')
            ++at;
        if (*at == '\0')
            return;
        std::size_t length = std::strcspn(at, " ");
        char phrase[kPhraseSize];
        char shown[kPhraseSize];
        if (WeatherGroupPhrase(at, length, phrase, sizeof phrase))
            translate(phrase, shown, sizeof shown);
        else
            TextCopyN(shown, sizeof shown, at, length);
        // Asks whether something has been written, not which group this is: "-SN BR" gives "light
        // snow; mist".
        if (out[0] != '\0')
            TextAppend(out, size, "; ");
        TextAppendUtf8(out, size, shown);
        at += length;
    }
}

} // namespace metarfeed
