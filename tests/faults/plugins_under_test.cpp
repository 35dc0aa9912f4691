/*
 * Builds the table that a fault test walks: for each plug-in its run settings, a good document,
 * the fields expected from it, a way to grow that document to an exact byte count and a way to cut
 * it short. Documents are fetched through loopback::fixture when a test calls an entry's function
 * pointer, so building the table loads none of them. One helper pads XML and another pads JSON,
 * with thin wrappers that supply the fixture and, for XML, the root's end tag. The expected field
 * lists are load-time constants copied into the table, so PluginsUnderTest must first be called
 * after they have been constructed.
 */
#include "plugins_under_test.h"

#include <cstdlib>
#include <ctime>

#include "loopback_server.h"

namespace faults {

namespace {

using testhost::Fields;

// Each limit below ends up as the bodyLimit of its entries and has to equal what the module really
// keeps, or a body padded to the edge tests the wrong side of it. 1u << 20 is 1,048,576 bytes.
constexpr std::size_t kFileLimit = 1u << 20; // the temporary file's limit (the cycle's kFileLimit)
// One less than 4096, since the body in memory needs a last byte for its terminator.
constexpr std::size_t kMemoryLimit = 4095;   // the memory buffer's
constexpr std::size_t kReplyLimit = 64u << 10; // meteocast's, ecbrates' and metarfeed's reply files
constexpr std::size_t kAlertReplyLimit = 4u << 20; // alertfeed's
constexpr std::size_t kForecastReplyLimit = 512u << 10; // metnocast's

std::string Forecast() {
    return loopback::fixture("sixcast/forecast.xml");
}

// A comment before the root's end tag: never enumerated, so never read.
std::string PaddedDocument(std::string document, const char *endTag, std::size_t size) {
    // The last occurrence is taken so that the comment lands inside the root element. A fixture
    // without this end tag gives npos, and the insert below then throws std::out_of_range.
    std::size_t end = document.rfind(endTag);
    // A document of 1000 bytes grown to 5000 gets 3993 filler bytes, and with the 7 of the comment
    // marks that adds 4000. The size must be at least the document's plus 7: anything smaller
    // wraps the unsigned subtraction to a huge count.
    std::size_t filler = size - document.size() - 7; // "<!--" and "-->"
    document.insert(end, "<!--" + std::string(filler, 'x') + "-->");
    return document;
}

// Half the bytes, rounded down: 1001 bytes keep 500. The root's end tag or the closing brace is
// lost with the rest, which is what makes the XML and JSON documents incomplete.
std::string FirstHalf(const std::string &document) {
    return document.substr(0, document.size() / 2);
}

// The tag has to be the root's end tag as it is spelled in the fixture; the same holds for the
// other XML wrappers below.
std::string PaddedForecast(std::size_t size) {
    return PaddedDocument(Forecast(), "</weather>", size);
}

std::string CutForecast() {
    return FirstHalf(Forecast());
}

std::string DailyForecast() {
    return loopback::fixture("daycast/three.xml");
}

std::string PaddedDailyForecast(std::size_t size) {
    return PaddedDocument(DailyForecast(), "</forecast>", size);
}

std::string CutDailyForecast() {
    return FirstHalf(DailyForecast());
}

std::string Rates() {
    return loopback::fixture("ratefeed/XML_daily_eng.asp");
}

std::string PaddedRates(std::size_t size) {
    return PaddedDocument(Rates(), "</ValCurs>", size);
}

std::string CutRates() {
    return FirstHalf(Rates());
}

std::string Report() {
    return loopback::fixture("obsfeed/KDEN.TXT");
}

// A second raw observation line at the end: the reader skips "ob:" lines.
std::string PaddedReport(std::size_t size) {
    std::string report = Report();
    std::string line = "ob: ";
    // The 1 is the line end. A report of 600 bytes grown to 4095 gets 4095 - 600 - 4 - 1 = 3490
    // filler bytes. The report must itself end in a line end, or the filler would join its last
    // line.
    line += std::string(size - report.size() - line.size() - 1, 'x') + "\n";
    return report + line;
}

// Cut in the middle of the word "Temperature".
std::string CutReport() {
    std::string report = Report();
    // Seven characters past the start of the label keep "Tempera", so the last line has neither
    // its colon nor a value, and no line end.
    return report.substr(0, report.find("Temperature:") + 7);
}

// Used twice: as the start of the whole result and, alone, as the result for the cut report. The
// space at the end of the "Updated" value is part of what is compared.
const Fields kReportFirstLines = {
    {"Updated", "Dec 21, 2025 - 06:53 PM EST "},
    {"Wind", "from the SSW (200 degrees) at 9 MPH (8 KT)"},
    {"Visibility", "10 mile(s)"},
    {"Sky conditions", "mostly cloudy"},
};

// Temperature stands last here, yet a report cut at its label is expected to show only the first
// four fields, so the order of the result is not the order of the report's lines.
Fields WholeReport() {
    Fields fields = kReportFirstLines;
    fields.insert(fields.end(), {{"Relative Humidity", "50%"},
                                 {"Pressure (altimeter)", "30.12 in. Hg (1020 hPa)"},
                                 {"Windchill", "-7C"},
                                 {"Dew Point", "-11C"},
                                 {"Temperature", "-2C"}});
    return fields;
}

std::string JsonForecast() {
    return loopback::fixture("meteocast/now_and_days.json"); // no hourly steps: a shorter list
}

// A member the reader does not look at, first in the reply's (first) object.
std::string PaddedJson(std::string reply, std::size_t size) {
    // The member without its filler, built only to be measured: 15 characters, including the comma
    // and the space that separate it from the next member.
    std::string member = "\"padding\": \"\", ";
    std::size_t open = reply.find('{') + 1;
    // With a reply of 1000 bytes and a size of 65536 the filler is 65536 - 1000 - 15 = 64521
    // bytes. The trailing comma needs another member after it, so the object must not be empty.
    reply.insert(open, "\"padding\": \"" + std::string(size - reply.size() - member.size(), 'x') + "\", ");
    return reply;
}

std::string PaddedJsonForecast(std::size_t size) {
    return PaddedJson(JsonForecast(), size);
}

std::string CutJsonForecast() {
    return FirstHalf(JsonForecast());
}

// A pair of dashes separates the current weather from the days and each day from the next; none
// follows the last block.
const Fields kJsonForecastFields = {
    {"Temperature", "-5C"}, {"Feels Like", "-11C"}, {"Conditions", "snow"}, {"Wind", "north-west, 4 m/sec"},
    {"Humidity", "86%"}, {"Pressure", "1008 hPa"}, {"-", "-"},
    {"Time", "12/24/2026"}, {"Temperature", "-8..-2C"}, {"Conditions", "snow"}, {"Precipitation", "87%"},
    {"Moon", "full moon"}, {"-", "-"},
    {"Time", "12/25/2026"}, {"Temperature", "-10..-5C"}, {"Conditions", "overcast"}, {"Precipitation", "20%"},
    {"Moon", "full moon"}, {"-", "-"},
    {"Time", "12/26/2026"}, {"Temperature", "-12..-6C"}, {"Conditions", "light snow"}, {"Precipitation", "45%"},
    {"Moon", "waning gibbous"},
};

std::string Alerts() {
    return loopback::fixture("alertfeed/nws_two.json");
}

// A member the reader does not look at, first in the reply's object.
std::string PaddedAlerts(std::size_t size) {
    return PaddedJson(Alerts(), size);
}

std::string CutAlerts() {
    return FirstHalf(Alerts());
}

// The severe alert is expected first although it starts a day later than the moderate one, so the
// order is not that of the start times.
const Fields kAlertFields = {
    {"Event", "Winter Storm Warning"},
    {"Severity", "severe"},
    {"Area", "Boulder County"},
    {"From", "12/25/2026 00:00"},
    {"Until", "12/26/2036 18:00"},
    {"Headline", "Winter Storm Warning issued December 24 at 3:00PM MST until December 26 at 6:00PM MST by NWS "
                 "Boulder CO"},
    {"Description", "* WHAT...Heavy snow expected. Total snow accumulations of 12 to 18 inches. * WHERE...Boulder "
                    "County. * IMPACTS...Travel could be very difficult to impossible."},
    {"-", "-"},
    {"Event", "Winter Weather Advisory"},
    {"Severity", "moderate"},
    {"Area", "Boulder County; Larimer County"},
    {"From", "12/24/2026 18:00"},
    {"Until", "12/26/2036 12:00"},
    {"Headline", "Winter Weather Advisory issued December 24 at 2:05PM MST until December 26 at 12:00PM MST by NWS "
                 "Boulder CO"},
    {"Description",
     "* WHAT...Snow expected. Total snow accumulations of 4 to 8 inches. * WHERE...Boulder and Larimer Counties."},
};

std::string ReferenceRates() {
    return loopback::fixture("ecbrates/eurofxref-daily.xml");
}

// The prefix belongs to the tag, because the search compares plain text and knows nothing of XML
// namespaces.
std::string PaddedReferenceRates(std::size_t size) {
    return PaddedDocument(ReferenceRates(), "</gesmes:Envelope>", size);
}

std::string CutReferenceRates() {
    return FirstHalf(ReferenceRates());
}

std::string MetarReports() {
    return loopback::fixture("metarfeed/metar.json");
}

std::string PaddedMetarReports(std::size_t size) {
    return PaddedJson(MetarReports(), size);
}

std::string CutMetarReports() {
    return FirstHalf(MetarReports());
}

// The values can be checked against the raw report in the last field: 20008KT is 200 degrees at 8
// knots, about 9 MPH; 4000 metres are about 2.5 miles; M02/M04 are -2C and -4C; Q1008 is 1008 hPa,
// about 29.77 inches.
const Fields kBerlinReport = {
    {"Station", "EDDB, Berlin/Brandenburg Arpt, BB, DE"},
    {"Updated", "12/25/2026 11:50 UTC"},
    {"Wind", "from the SSW (200 degrees) at 9 MPH (8 KT)"},
    {"Visibility", "2.5 mile(s)"},
    {"Sky conditions", "mostly cloudy"},
    {"Weather", "light snow; mist"},
    {"Relative Humidity", "86%"},
    {"Pressure (altimeter)", "29.77 in. Hg (1008 hPa)"},
    {"Dew Point", "-4C"},
    {"Temperature", "-2C"},
    {"Flight category", "MVFR"},
    {"Report", "EDDB 251150Z 20008KT 4000 -SN BR SCT008 BKN012 M02/M04 Q1008 NOSIG"},
};

std::string LocationForecast() {
    return loopback::fixture("metnocast/compact.json");
}

std::string PaddedLocationForecast(std::size_t size) {
    return PaddedJson(LocationForecast(), size);
}

std::string CutLocationForecast() {
    return FirstHalf(LocationForecast());
}

// metnocast's days are the machine's local dates: the matrix runs in UTC,
// so they are the same on every machine.
const bool kInUtc = [] {
    // This runs as a side effect of initialising the constant, before main. TZ is put in the
    // environment, so processes started later inherit it, and tzset makes this process take it up
    // as well.
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();

// On the last day the lowest and the highest temperature are equal, and the result still writes
// both ends of the range.
const Fields kLocationForecastFields = {
    {"Temperature", "-2C"}, {"Feels Like", "-7C"}, {"Conditions", "light snow"}, {"Wind", "north-west, 4 m/sec"},
    {"Humidity", "88%"},    {"Pressure", "1013 hPa, 760 mm Hg"}, {"Cloud Cover", "100%"},
    {"-", "-"}, {"Time", "12/25/2026"}, {"Temperature", "-5..-2C"}, {"Conditions", "snow"}, {"Precipitation", "1.3 mm"},
    {"-", "-"}, {"Time", "12/26/2026"}, {"Temperature", "-9..-4C"}, {"Conditions", "snow showers"},
    {"Precipitation", "2.0 mm"},
    {"-", "-"}, {"Time", "12/27/2026"}, {"Temperature", "-9..-9C"}, {"Conditions", "fog"}, {"Precipitation", "0.0 mm"},
};

} // namespace

// Returns the same table on every call, built on the first one. The reference stays valid until
// the static is destroyed at exit.
const std::vector<PluginUnderTest> &PluginsUnderTest() {
    // The entries are positional and follow the member order of PluginUnderTest. The last three
    // lists are the results for a cut document, a plain-text page and an empty body; they share
    // one type, so swapping two of them still compiles. Only obsfeed shows anything for a cut
    // document.
    static const std::vector<PluginUnderTest> plugins = {
        {{"sixcast", "SIXCAST_HOST", "rp5.id", "274"},
         Forecast,
         {{"Time", "3/5/2009 09:00"}, {"Cloud Cover", "40%"}, {"Pressure", "752 mm Hg"},
          {"Temperature", "-3C"}, {"Humidity", "81%"}, {"Wind", "south-west, 4 m/sec"},
          {"Falls", "snow with a rain"}, {"-", "-"},
          {"Time", "3/5/2009 15:00"}, {"Cloud Cover", "100%"}, {"Pressure", "749 mm Hg"},
          {"Temperature", "1C"}, {"Humidity", "93%"}, {"Wind", "east, 6 m/sec"},
          {"Falls", "snow"}},
         PaddedForecast,
         kFileLimit,
         true,
         CutForecast,
         {}, // a document that does not load shows nothing
         {},
         {}},
        {{"daycast", "DAYCAST_HOST", "wundgr.query", "UUEE"},
         DailyForecast,
         {{"Time", "6/05/2026, 9:00 PM MSK"}, {"Temperature", "-3..5C"}, {"Falls", "Chance of Snow"}, {"-", "-"},
          {"Time", ""}, {"Temperature", "-3..0C"}, {"Falls", "Thunderstorm"}, {"-", "-"},
          {"Time", "12/12/2026, "}, {"Temperature", "7..C"}, {"Falls", ""}},
         PaddedDailyForecast,
         kFileLimit,
         true,
         CutDailyForecast,
         {},
         {},
         {}},
        {{"ratefeed", "RATEFEED_HOST", "cbr.list", "JPY USD EUR"},
         Rates,
         {{"US Dollar", "USD 78,7384 rub"}, {"Euro", "EUR 91,6850 rub"}, {"100 Japanese Yen", "JPY 50,4376 rub"}},
         PaddedRates,
         kFileLimit,
         true,
         CutRates,
         {},
         {},
         {}},
        {{"obsfeed", "OBSFEED_HOST", "ICAO", "KDEN"},
         Report,
         WholeReport(),
         PaddedReport,
         kMemoryLimit,
         false,
         CutReport,
         kReportFirstLines, // the lines before the cut, the cut one dropped
         {},
         {}},
        {{"meteocast", "METEOCAST_HOST", "latitude", "55.75", "longitude", "37.62"},
         JsonForecast,
         kJsonForecastFields,
         PaddedJsonForecast,
         kReplyLimit,
         true,
         CutJsonForecast,
         {}, // a reply that is not whole JSON shows nothing
         {},
         {}},
        {{"alertfeed", "ALERTFEED_HOST", "source", "nws", "latitude", "40.015", "longitude", "-105.27"},
         Alerts,
         kAlertFields,
         PaddedAlerts,
         kAlertReplyLimit,
         true,
         CutAlerts,
         {}, // a reply that is not whole JSON shows nothing
         {},
         {}},
        {{"ecbrates", "ECBRATES_HOST", "list", "USD GBP", "base", "EUR"},
         ReferenceRates,
         {{"US Dollar", "USD 0.9604 EUR"}, {"British Pound Sterling", "GBP 1.2031 EUR"}, {"Date", "12/18/2026"}},
         PaddedReferenceRates,
         kReplyLimit,
         true,
         CutReferenceRates,
         {}, // a document that does not load shows nothing
         {},
         {}},
        {{"metnocast", "METNOCAST_HOST", "latitude", "59.91", "longitude", "10.75"},
         LocationForecast,
         kLocationForecastFields,
         PaddedLocationForecast,
         kForecastReplyLimit,
         true,
         CutLocationForecast,
         {}, // a reply that is not whole JSON shows nothing
         {},
         {}},
        {{"metarfeed", "METARFEED_HOST", "ICAO", "EDDB"},
         MetarReports,
         kBerlinReport,
         PaddedMetarReports,
         kReplyLimit,
         true,
         CutMetarReports,
         {}, // a reply that is not whole JSON shows nothing
         {},
         {}},
    };
    return plugins;
}

} // namespace faults
