/*
 * Holds one static table describing the modules the host knows by name, with lookups over it and a
 * few rules for single modules. InstanceSet::start finds a module's row to take its short
 * template, and RefusedSetting uses the row's keys to work out which setting Init refused.
 * DistinctSettings sends each value through ValueForModule before a module sees it. ValueForModule
 * and ConditionOfField compare module names written in their own code instead of reading the
 * table, so renaming a module means changing them as well as its row.
 */
#include "known_modules.h"

#include <cstdlib>
#include <strings.h>

#include "sanitize.h"
#include "service_host.h"
#include "translation.h"

// Built on the first call and constant from then on, so pointers to its rows and keys stay valid
// and may be kept. The rows are filled by position: a text put in the wrong place may still
// compile. ratefeed, obsfeed and ecbrates leave out the closing list of field names, and a row
// with no short template gives an empty string there. Lookups take the first match, so a second
// row with the same name would never be found.
const std::vector<KnownModule> &KnownModules() {
    static const std::vector<KnownModule> kModules = {
        {"sixcast", {{"rp5.id", 31, HostWord("a number, the rp5 location id")}}, HostWord("rp5.id: the numeric rp5 location id"),
         HostWord("up to five forecast steps of Time, Cloud Cover, Pressure, Temperature, Humidity, Wind and Falls, "
         "the steps separated by a field \"-\""),
         "module = sixcast\nrp5.id = 27612", "{Temperature} {Cloud Cover}", "SIXCAST_HOST",
         {"Time", "Cloud Cover", "Pressure", "Temperature", "Humidity", "Wind", "Falls"}},
        {"daycast",
         {{"wundgr.query", 31, HostWord("a place or an ICAO station code, at most 31 characters")},
          {"ICAO", 31, HostWord("a place or an ICAO station code, read when wundgr.query is empty"), true}},
         HostWord("wundgr.query: a place or an ICAO station code (when it is empty, ICAO is read instead)"),
         HostWord("up to seven days of Time, Temperature (low..high) and Falls, the days separated by a field \"-\""),
         "module = daycast\nwundgr.query = Moscow", "{Temperature} {Falls}", "DAYCAST_HOST",
         {"Time", "Temperature", "Falls"}},
        {"ratefeed", {{"cbr.list", 127, HostWord("currency codes separated by blanks, or *")}}, HostWord("cbr.list: currency codes separated by blanks, or * for all"),
         HostWord("one field per currency: its nominal and name, then its code, rate and currency word"),
         "module = ratefeed\ncbr.list = USD EUR", "", "RATEFEED_HOST"},
        {"obsfeed", {{"ICAO", 0, HostWord("four letters, a station code")}}, HostWord("ICAO: the four-letter station code"),
         HostWord("Updated, the report's lines (Wind, Visibility, Sky conditions, Relative Humidity, ...), then "
         "Windchill, Dew Point and Temperature"),
         "module = obsfeed\nICAO = UUEE", "{Temperature} {Sky conditions}", "OBSFEED_HOST"},
        {"meteocast",
         {{"latitude", 0, HostWord("decimal degrees from -90 to 90, with longitude")},
          {"longitude", 0, HostWord("decimal degrees from -180 to 180, with latitude")},
          {"place", 0, HostWord("a place name of at most 63 bytes, looked up once"), true},
          {"days", 0, HostWord("a number of forecast days from 1 to 7")},
          {"hours", 0, HostWord("a number of hourly steps from 0 to 48")},
          {"air", 0, HostWord("eu, us or none")},
          {"wind", 0, HostWord("m/s, km/h, mph or kn")},
          {"pressure", 0, HostWord("hPa, mmHg or inHg")}},
         HostWord("latitude, longitude: the place in decimal degrees (-90..90, -180..180; both or neither); or place: a "
         "name, looked up once (then stored beside its coordinates); days: 1 to 7 forecast days (default 3); "
         "hours: 0 to 48 hourly steps (default 12); air: eu or us for the European or US air-quality index, none "
         "(default) for no air request; wind: m/s, km/h, mph or kn, pressure: hPa, mmHg or inHg (default: m/s "
         "and hPa for units C, mph and inHg for F; [display] may set them for every instance)"),
         HostWord("Place (the place looked up: name, region, country), Temperature, Feels Like, Conditions, Wind, Gusts, "
         "Humidity, Pressure, Precipitation (the last hour), UV Index, Visibility and Cloud Cover now, with air: "
         "Air Quality (the index and its band), PM2.5, PM10, Ozone and Pollen; then each hourly step: Time, "
         "Temperature, Conditions, Precipitation (chance, amount) and Wind; then each day: Time, Temperature "
         "(low..high), Conditions, Precipitation, Sunrise, Sunset, Daylight and Moon; steps and days separated "
         "by a field \"-\"; weather data by Open-Meteo.com (CC BY 4.0), air quality by Open-Meteo.com with "
         "CAMS, the Copernicus Atmosphere Monitoring Service (CC BY 4.0)"),
         "module = meteocast\nlatitude = 55.75\nlongitude = 37.62", "{Temperature} {Conditions}", "METEOCAST_HOST",
         {"Place", "Temperature", "Feels Like", "Conditions", "Wind", "Gusts", "Humidity", "Pressure", "Precipitation", "UV Index", "Visibility", "Cloud Cover", "Air Quality", "PM2.5", "PM10", "Ozone", "Pollen", "Time", "Sunrise", "Sunset", "Daylight", "Moon"}},
        {"alertfeed",
         {{"source", 0, HostWord("nws with latitude and longitude (or place), or meteoalarm with country and region")},
          {"latitude", 0, HostWord("decimal degrees from -90 to 90, with longitude (source = nws)")},
          {"longitude", 0, HostWord("decimal degrees from -180 to 180, with latitude (source = nws)")},
          {"place", 0, HostWord("a place name of at most 63 bytes, looked up once (source = nws)")},
          {"country", 0, HostWord("the feed's country name of at most 47 bytes, such as germany (source = meteoalarm)")},
          {"region", 0, HostWord("an area name or its EMMA_ID or NUTS code, at most 127 bytes (source = meteoalarm)")},
          {"language", 0, HostWord("a language tag such as en, at most 11 bytes (source = meteoalarm)")},
          {"contact", 0, HostWord("an e-mail or web address for the User-Agent, at most 127 bytes of printable ASCII without parentheses")}},
         HostWord("source: nws (with latitude and longitude in decimal degrees, or place, a name looked up once as "
         "meteocast does) or meteoalarm (with country, the feed's "
         "name such as germany, and region, an area name as the national service writes it or its EMMA_ID or "
         "NUTS code; language picks the feed's texts in that language, such as en); contact: your address, "
         "sent in the User-Agent as the services ask"),
         HostWord("each warning in force as a step of Event, Severity (minor, moderate, severe, extreme), Level "
         "(MeteoAlarm's colour), Area, From, Until, Headline and Description (cut at 280 bytes), the most "
         "severe first, the steps separated by a field \"-\"; with none in force the one field Warnings"),
         "module = alertfeed\nsource = nws\nlatitude = 40.015\nlongitude = -105.27", "",
         "ALERTFEED_HOST",
         {"Event", "Severity", "Level", "Area", "From", "Until", "Headline", "Description", "Warnings"}},
        {"ecbrates",
         {{"list", 255, HostWord("currency codes separated by blanks, or *")},
          {"base", 3, HostWord("three letters, a currency code the bank quotes (EUR when empty)")}},
         HostWord("list: currency codes separated by blanks, or * for all; base: the currency the rates are given in "
         "(EUR, or any the bank quotes)"),
         HostWord("one field per currency: its nominal and name, then its code, its price in the base currency and the "
         "base's code; then Date, the day of the rates; source: European Central Bank"),
         "module = ecbrates\nlist = USD GBP JPY\nbase = EUR", "", "ECBRATES_HOST"},
        {"metarfeed",
         {{"ICAO", 63, HostWord("one to four station codes of four letters or digits, separated by blanks or commas")}},
         HostWord("ICAO: one to four station codes (such as EDDB or EDDB KJFK), asked for in one request"),
         HostWord("for each station Station, Updated, Wind, Visibility, Sky conditions, Weather, Relative Humidity "
         "(from temperature and dew point), Pressure (altimeter), Dew Point, Temperature, Flight category and "
         "Report (the METAR as sent), the stations separated by a field \"-\""),
         "module = metarfeed\nICAO = EDDB", "{Temperature} {Sky conditions}", "METARFEED_HOST",
         {"Station", "Updated", "Wind", "Visibility", "Sky conditions", "Weather", "Relative Humidity", "Pressure (altimeter)", "Dew Point", "Temperature", "Flight category", "Report"}},
        {"metnocast",
         {{"latitude", 0, HostWord("decimal degrees from -90 to 90, with longitude (four decimals are sent)")},
          {"longitude", 0, HostWord("decimal degrees from -180 to 180, with latitude (four decimals are sent)")},
          {"days", 0, HostWord("a number of forecast days from 1 to 7")},
          {"hours", 0, HostWord("a number of hourly steps from 0 to 48")},
          {"contact", 127, HostWord("an e-mail address or web page for the User-Agent, printable ASCII without ( )")}},
         HostWord("latitude, longitude: the place in decimal degrees (-90..90, -180..180); days: 1 to 7 forecast days "
         "(default 3); hours: 0 to 48 hourly steps (default 0); contact: the address the User-Agent names, as "
         "MET Norway's terms ask"),
         HostWord("meteocast's fields: Temperature, Feels Like, Conditions, Wind, Humidity, Pressure and Cloud Cover now, "
         "then each hour's Time, Temperature, Conditions, Precipitation (mm) and Wind, then each day's Time, "
         "Temperature (low..high), Conditions and Precipitation (mm), each after a field \"-\"; weather data from "
         "MET Norway (CC BY 4.0)"),
         "module = metnocast\nlatitude = 59.91\nlongitude = 10.75\ncontact = you@example.org",
         "{Temperature} {Conditions}", "METNOCAST_HOST",
         {"Temperature", "Feels Like", "Conditions", "Wind", "Humidity", "Pressure", "Cloud Cover", "Time", "Precipitation"}},
    };
    return kModules;
}

// Compares the whole name with case, so "Sixcast" finds nothing. The nullptr for an unlisted
// module is an ordinary answer: start then leaves the short template alone, and RefusedSetting
// gives up without a trial Init.
const KnownModule *FindKnownModule(std::string_view name) {
    for (const KnownModule &module : KnownModules()) {
        if (name == module.name)
            return &module;
    }
    return nullptr;
}

// Keys match without regard to case, unlike module names, in line with the folding in
// DistinctSettings. The pointer leads into module and lives as long as that row. A key left out of
// its row gives nullptr here, so RefusedSetting can never name it as the refused one.
const KnownKey *FindKnownKey(const KnownModule &module, std::string_view name) {
    for (const KnownKey &key : module.keys) {
        // The sizes are compared first because a string_view need not end in a terminator, and
        // because strncasecmp over name.size() characters alone would let "lat" match "latitude".
        if (key.name.size() == name.size() && strncasecmp(key.name.c_str(), name.data(), name.size()) == 0)
            return &key;
    }
    return nullptr;
}

namespace {

// The port after the last ':' of HOST:PORT or [ADDRESS]:PORT; true when
// there is none.
bool PortIsUsable(const std::string &value) {
    // Expects at least one character, since front() is read at once. Both branches either return
    // or leave colon at the one that starts the port, so the digits are checked in a single place
    // below.
    std::size_t colon;
    // Brackets keep the colons of an IPv6 address apart from the port's: in "[::1]:8080" the
    // bracket closes at 4, the colon is at 5 and the port is "8080".
    if (value.front() == '[') {
        std::size_t close = value.find(']');
        // A close at 1 means "[]", brackets with no address between them.
        if (close == std::string::npos || close == 1)
            return false;
        // "[::1]" ends with its bracket, so it names no port and passes.
        if (close + 1 == value.size())
            return true;
        // Only a colon may follow the bracket; "[::1]8080" is refused.
        if (value[close + 1] != ':')
            return false;
        colon = close + 1;
    } else {
        // A bracket that does not open the value, as in "host]:80", belongs to no accepted form.
        if (value.find_first_of("[]") != std::string::npos)
            return false;
        colon = value.find(':');
        if (colon == std::string::npos)
            return true;
        // Without brackets a second colon is ambiguous, so an IPv6 address such as "fe80::1" is
        // refused here and has to be written in brackets. A colon at 0 leaves no host in front of
        // the port.
        if (colon == 0 || value.find(':', colon + 1) != std::string::npos)
            return false;
    }
    std::string port = value.substr(colon + 1);
    // Digits only, because strtol would also take a sign or leading blanks. At most five of them
    // keeps the number at 99999 or below, so strtol cannot overflow; "host:" is refused for its
    // empty port.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Leading zeros are harmless here: "00080" reads as 80. The range then drops 0 and anything
    // from 65536 up.
    long number = std::strtol(port.c_str(), nullptr, 10);
    return number >= 1 && number <= 65535;
}

} // namespace

// Checks the environment variable that replaces a module's service host. An unset variable passes,
// because the service's own host is then used. *error is written only when the result is false.
bool CheckHostOverride(const KnownModule &module, std::string *error) {
    const char *value = std::getenv(module.hostVariable);
    if (value == nullptr)
        return true;
    std::string text = value;
    // The cleaned copy is for the message alone, so control characters in the variable cannot
    // upset the terminal or split the line. The tests below look at the value as it was given.
    std::string shown = CleanText(text, Controls::ToSpace);
    // Two separate questions, and both must hold: IsServiceHost judges the text as a whole,
    // PortIsUsable the place and range of the port.
    if (IsServiceHost(value) && PortIsUsable(text))
        return true;
    *error = Printed(HostText("%s='%s' is not HOST or HOST:PORT (a name or address, a port from 1 to 65535); "
                              "unset it to use the service's own host"),
                     module.hostVariable, shown.c_str());
    return false;
}

// Lets users write ratefeed's currency list with other separators and in lower case; any other
// module or key gets its value back unchanged. DistinctSettings calls this for the real Init and
// for the trial ones of InitTakes, so both see the same text. The configuration itself keeps what
// the user wrote.
std::string ValueForModule(std::string_view module, std::string_view key, const std::string &value) {
    // The size test comes first, so strncasecmp never reads past the end of a shorter key.
    if (module != "ratefeed" || key.size() != 8 || strncasecmp(key.data(), "cbr.list", 8) != 0)
        return value;
    // "usd,eur;gbp" becomes "USD EUR GBP". Each character is replaced in place, so the length
    // stays the same and "usd, eur" keeps two blanks between its codes. The letter ranges are
    // spelled out to leave "*" and bytes beyond ASCII as they are, whatever the locale.
    std::string codes = value;
    for (char &c : codes) {
        if (c == ',' || c == ';' || c == '\t')
            c = ' ';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return codes;
}

// Tells which setting a field depends on, so its absence can be explained: meteocast's air-quality
// fields need air set to eu or us. nullptr means no condition is recorded, which also covers names
// that are no field at all. The result points to a static object that the caller must not free.
const FieldCondition *ConditionOfField(std::string_view module, std::string_view field) {
    static const FieldCondition kAir = {"air", {"eu", "us"}, "air = eu or us"};
    // Spelled exactly as in meteocast's row, since the comparison below heeds case; a field
    // renamed there must be renamed here, or it loses its condition.
    static const std::string_view kAirFields[] = {"Air Quality", "PM2.5", "PM10", "Ozone", "Pollen"};
    if (module != "meteocast")
        return nullptr;
    for (std::string_view air : kAirFields) {
        if (field == air)
            return &kAir;
    }
    return nullptr;
}
