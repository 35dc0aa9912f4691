/*
 * Turns a downloaded JSON reply into station records that are ready to show. ReadMetarReply takes
 * the instance's codes in order, finds each one's report with ReportOf and has ReadReport fill the
 * next free record. ReadReport hands single JSON members to small functions that each write one
 * text. A value those functions reject usually leaves its text empty, and GetResult leaves empty
 * texts out. Sky, weather, "calm" and the no-report message pass through the host's translation,
 * while the other wording stays English.
 */
#include "reply_reader.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <ctime>

#include "download_cycle.h"
#include "host_translation.h"
#include "json_reply.h"
#include "text.h"
#include "weather_phrase.h"

namespace metarfeed {

namespace {

// What the reader accepts as values; anything beyond is no value.
constexpr double kDegreesLimit = 99.0;    // °C, the extremes ever observed and then some
constexpr double kBearingLimit = 360.0;
constexpr double kSpeedLimit = 300.0;     // knots
constexpr double kVisibilityLimit = 100.0; // statute miles
constexpr double kPressureLow = 800.0, kPressureHigh = 1100.0; // hPa
constexpr double kLatestTime = 253402300799.0; // 9999-12-31 23:59:59 UTC
constexpr double kMphPerKnot = 1.150779;
constexpr double kHpaPerInchHg = 33.8639;
// Room for one part of the wind line; the longest, " gusting to 345 MPH (300 KT)", takes 28
// characters.
constexpr uint32_t kWordSize = 64;

// Has the signature of PhraseTranslation, so Weather can hand it to DescribeWeather as it is.
void Translate(const char *english, char *out, std::size_t size) {
    TranslateInto(gModule.host, english, out, static_cast<uint32_t>(size));
}

// Zero is a real temperature, so a missing or rejected value needs a mark of its own; AddDegrees
// leaves out a field that holds it.
int32_t Degrees(const Json *value) {
    int32_t degrees = NO_TEMPERATURE;
    return WholeNumber(value, -kDegreesLimit, kDegreesLimit, &degrees) ? degrees : NO_TEMPERATURE;
}

// "EDDB, Berlin/Brandenburg Arpt, BB, DE", or the code alone.
void Station(const char *code, const Json *name, char (&out)[kStationSize]) {
    char text[kStationSize] = "";
    StringText(name, text, sizeof text);
    if (text[0] != '\0')
        TextFormat(out, sizeof out, "%s, %s", code, text);
    else
        TextCopy(out, sizeof out, code);
}

// "2026-12-25 12:20 UTC" from the Unix time, its date in the country's order.
void Updated(const Json *seconds, const CountryDate &date, char (&out)[kForecastDateSize]) {
    out[0] = '\0';
    double value = 0;
    // The upper limit keeps the year at four digits, so the text below has a fixed shape of 20
    // characters.
    if (!NumberIn(seconds, 0, kLatestTime, &value))
        return;
    std::time_t time = static_cast<std::time_t>(value);
    std::tm utc{};
    // strftime returns 0 when the text does not fit and then leaves the buffer's content
    // undefined, so it has to be emptied again.
    if (gmtime_r(&time, &utc) == nullptr || std::strftime(out, sizeof out, "%Y-%m-%d %H:%M UTC", &utc) == 0) {
        out[0] = '\0';
        return;
    }
    RewriteForecastDate(out, date);
}

const char *CompassPoint(double degrees) {
    static constexpr const char *kPoints[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                              "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    // Each point owns the 22.5 degrees centred on it: 200 / 22.5 is 8.9, rounds to 9 and gives
    // "SSW". From 348.75 up the quotient rounds to 16, which the last remainder turns back into 0,
    // "N". The argument must not be negative, or the index would be too; Wind admits 0 to 360.
    long sector = std::lround(std::fmod(degrees, 360.0) / 22.5) % 16;
    return kPoints[sector];
}

long Mph(int32_t knots) {
    return std::lround(knots * kMphPerKnot);
}

// As the decoded reports word it: "from the SSW (200 degrees) at 9 MPH
// (8 KT)", "variable at 3 MPH (3 KT)", "calm", with " gusting to ..."
// after a gust; nothing without a speed.
void Wind(const Json *direction, const Json *speed, const Json *gust, char (&out)[kWindSize]) {
    out[0] = '\0';
    int32_t knots = 0;
    if (!WholeNumber(speed, 0, kSpeedLimit, &knots))
        return;
    // Tested before the direction and the gust, so a calm report shows neither, whatever the reply
    // says of them.
    if (knots == 0) {
        Translate("calm", out, sizeof out);
        return;
    }
    double degrees = 0;
    char from[kWordSize];
    // A direction that is not a number from 0 to 360, a missing one included, is worded as
    // variable instead of dropping the line.
    if (NumberIn(direction, 0, kBearingLimit, &degrees)) {
        TextFormat(from, sizeof from, "from the %s (%ld degrees)", CompassPoint(degrees), std::lround(degrees));
    } else {
        TextCopy(from, sizeof from, "variable"); // the whole line stays in the reports' own words
    }
    TextFormat(out, sizeof out, "%s at %ld MPH (%d KT)", from, Mph(knots), knots);
    int32_t gustKnots = 0;
    // The range starts at 1, so a gust of 0 adds nothing to the line.
    if (WholeNumber(gust, 1, kSpeedLimit, &gustKnots)) {
        char gusting[kWordSize];
        TextFormat(gusting, sizeof gusting, " gusting to %ld MPH (%d KT)", Mph(gustKnots), gustKnots);
        TextAppend(out, sizeof out, gusting);
    }
}

// "10 mile(s)", "0.25 mile(s)", or the service's own "10+ mile(s)".
void Visibility(const Json *value, char (&out)[kVisibilitySize]) {
    out[0] = '\0';
    double miles = 0;
    char text[kVisibilitySize] = "";
    if (NumberIn(value, 0, kVisibilityLimit, &miles)) {
        TextFormat(text, sizeof text, "%.2f", miles);
        char *end = text + std::strlen(text);
        // Trims what "%.2f" pads: "10.00" becomes "10." here and "10" below, "2.50" becomes "2.5".
        // The loop needs no length check because it stops at the point at the latest, which also
        // keeps the zero of the 10.
        while (end[-1] == '0')
            *--end = '\0';
        if (end[-1] == '.')
            end[-1] = '\0';
    } else if (!StringText(value, text, 8) || text[0] == '\0' ||
               std::strspn(text, "0123456789+./ ") != std::strlen(text)) {
        return;
    }
    // Reached with a trimmed number or with a non-empty string made up only of digits, blanks,
    // "+", "." and "/", such as "10+"; other strings have returned with out empty.
    TextFormat(out, sizeof out, "%s mile(s)", text);
}

// The cover of the most covering layer, in words.
void Sky(const Json *clouds, char (&out)[kWordsSize]) {
    // The rank orders the covers and is also the index into kWords, so the two tables must change
    // together. Layers FEW (1) and BKN (3) give rank 3, "mostly cloudy".
    static constexpr struct {
        const char *cover;
        int rank;
    } kCovers[] = {{"SKC", 0}, {"CLR", 0}, {"NCD", 0}, {"NSC", 0}, {"CAVOK", 0}, {"FEW", 1},
                   {"SCT", 2}, {"BKN", 3}, {"OVC", 4}, {"VV", 5},  {"OVX", 5}};
    static constexpr const char *kWords[] = {"clear", "mainly clear", "partly cloudy", "mostly cloudy", "overcast",
                                             "sky obscured"};
    out[0] = '\0';
    // Below every real rank, so a reply without a known cover leaves out empty instead of claiming
    // a clear sky.
    int rank = -1;
    for (std::size_t i = 0; const Json *layer = Element(clouds, i); ++i) {
        char cover[8] = "";
        if (!StringText(Member(layer, "cover"), cover, sizeof cover))
            continue;
        for (const auto &known : kCovers)
            if (std::strcmp(known.cover, cover) == 0 && known.rank > rank)
                rank = known.rank;
    }
    if (rank >= 0)
        Translate(kWords[rank], out, sizeof out);
}

void Weather(const Json *value, char (&out)[kWordsSize]) {
    char text[kWordsSize] = "";
    StringText(value, text, sizeof text);
    DescribeWeather(text, Translate, out, sizeof out);
}

// From temperature and dew point (the Magnus formula over water).
void Humidity(const Json *temperature, const Json *dewPoint, char (&out)[kPercentSize]) {
    out[0] = '\0';
    double t = 0, td = 0;
    if (!NumberIn(temperature, -kDegreesLimit, kDegreesLimit, &t) ||
        !NumberIn(dewPoint, -kDegreesLimit, kDegreesLimit, &td))
        return;
    constexpr double b = 17.625, c = 243.04;
    // The ratio of the vapour pressures at dew point and at temperature; the formula's leading
    // factor cancels out. For 20 °C and a dew point of 10 °C the exponent is 0.697 - 1.340, which
    // gives 53 %. The limits on both inputs keep the divisors well above zero.
    double percent = 100.0 * std::exp(b * td / (c + td) - b * t / (c + t));
    long shown = std::lround(percent);
    // A dew point above the temperature would come out over 100 %, so the shown value is held to 0
    // to 100.
    TextFormat(out, sizeof out, "%ld%%", shown < 0 ? 0 : (shown > 100 ? 100 : shown));
}

// "30.12 in. Hg (1020 hPa)" from the altimeter setting in hPa.
void Pressure(const Json *value, char (&out)[kPressureSize]) {
    out[0] = '\0';
    double hpa = 0;
    if (NumberIn(value, kPressureLow, kPressureHigh, &hpa))
        TextFormat(out, sizeof out, "%.2f in. Hg (%ld hPa)", hpa / kHpaPerInchHg, std::lround(hpa));
}

void ReadReport(const Json &report, const char *code, const CountryDate &date, StationRecord &record) {
    // The record may still hold an earlier reply's data, so it starts out as all empty texts.
    std::memset(&record, 0, sizeof record);
    Station(code, Member(&report, "name"), record.station);
    Updated(Member(&report, "obsTime"), date, record.updated);
    Wind(Member(&report, "wdir"), Member(&report, "wspd"), Member(&report, "wgst"), record.wind);
    Visibility(Member(&report, "visib"), record.visibility);
    Sky(Member(&report, "clouds"), record.sky);
    Weather(Member(&report, "wxString"), record.weather);
    Humidity(Member(&report, "temp"), Member(&report, "dewp"), record.humidity);
    Pressure(Member(&report, "altim"), record.pressure);
    StringText(Member(&report, "fltCat"), record.category, sizeof record.category);
    StringText(Member(&report, "rawOb"), record.report, sizeof record.report);
    record.temperature = Degrees(Member(&report, "temp"));
    record.dewPoint = Degrees(Member(&report, "dewp"));
}

// The first report of the station; nullptr when the reply has none.
const Json *ReportOf(const Json &reply, const char *code) {
    for (const Json &report : reply) {
        // One byte more than a code needs, so that a longer id cannot be cut down to something
        // equal to the code.
        char id[kCodeSize + 1] = "";
        if (StringText(Member(&report, "icaoId"), id, sizeof id) && std::strcmp(id, code) == 0)
            return &report;
    }
    return nullptr;
}

} // namespace

void ReadMetarReply(MetarInstance &instance, const char *fileName, const CountryDate &date) {
    // Reset before the file is read, so a reply that is not an array leaves no old records on
    // show.
    instance.recordCount = 0;
    Json reply = LoadJsonReply(fileName);
    if (!reply.is_array())
        return;
    uint32_t count = instance.codeCount < kMaxStations ? instance.codeCount : kMaxStations;
    for (uint32_t i = 0; i < count; ++i) {
        // Points into reply, so it is good only while reply lives and stays unchanged.
        const Json *report = ReportOf(reply, instance.codes[i]);
        // The count moves on only for a station that was found: if the second of three codes has
        // no report, the third goes into record 1 and the records stay without gaps.
        if (report != nullptr)
            ReadReport(*report, instance.codes[i], date, instance.area.records[instance.recordCount++]);
    }
    if (instance.recordCount == 0) {
        char text[kWordsSize];
        Translate(kNoReport, text, sizeof text);
        StoreAreaError(ErrorArea{&instance.errorFlag, instance.area.errorText, kRecordAreaSize, &instance.recordCount},
                       text);
    }
}

} // namespace metarfeed
