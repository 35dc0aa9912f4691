/*
 * Holds the table of modules that the host knows, with the lookups and checks built on it. A
 * module is found by its exact name, and its entry leads to its setting keys and to the
 * environment variable that can replace its service's host. That variable's value must pass a host
 * check and a port check together before it is accepted. Apart from the table, ratefeed's currency
 * list is brought into one uniform form.
 */
#include "known_modules.h"

#include <cstdlib>
#include <strings.h>

#include "sanitize.h"
#include "service_host.h"
#include "translation.h"

const std::vector<KnownModule> &KnownModules() {
    // Built on the first call and constant afterwards, so pointers to entries and keys can be held
    // for the rest of the run. ratefeed and obsfeed end without a field list because their names
    // come from the document.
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
          {"days", 0, HostWord("a number of forecast days from 1 to 7")}},
         HostWord("latitude, longitude: the place in decimal degrees (-90..90, -180..180; both or neither); or "
                 "place: a name, looked up once (then stored beside its coordinates); days: 1 to 7 forecast days "
                 "(default 3)"),
         HostWord("Temperature, Feels Like, Conditions, Wind, Humidity and Pressure now, then for each day Time, "
         "Temperature (low..high), Conditions and Precipitation, the days separated by a field \"-\"; "
         "weather data by Open-Meteo.com (CC BY 4.0)"),
         "module = meteocast\nlatitude = 55.75\nlongitude = 37.62", "{Temperature} {Conditions}", "METEOCAST_HOST",
         {"Temperature", "Feels Like", "Conditions", "Wind", "Humidity", "Pressure", "Time", "Precipitation"}},
    };
    return kModules;
}

const KnownModule *FindKnownModule(std::string_view name) {
    for (const KnownModule &module : KnownModules()) {
        if (name == module.name)
            return &module;
    }
    return nullptr;
}

const KnownKey *FindKnownKey(const KnownModule &module, std::string_view name) {
    // Keys match in any letter case, so "icao" finds ICAO. The sizes are compared first because
    // strncasecmp looks at name.size() characters only and would otherwise accept "rp5" for
    // rp5.id.
    for (const KnownKey &key : module.keys) {
        if (key.name.size() == name.size() && strncasecmp(key.name.c_str(), name.data(), name.size()) == 0)
            return &key;
    }
    return nullptr;
}

namespace {

// The port after the last ':' of HOST:PORT or [ADDRESS]:PORT; true when
// there is none.
bool PortIsUsable(const std::string &value) {
    std::size_t colon;
    if (value.front() == '[') {
        std::size_t close = value.find(']');
        // A close of 1 is "[]", brackets without an address.
        if (close == std::string::npos || close == 1)
            return false;
        if (close + 1 == value.size())
            return true;
        if (value[close + 1] != ':')
            return false;
        colon = close + 1;
    } else {
        if (value.find_first_of("[]") != std::string::npos)
            return false;
        colon = value.find(':');
        if (colon == std::string::npos)
            return true;
        // An empty host is refused, and so is a second colon: an IPv6 address such as fe80::1 must
        // stand in brackets, else its end could be taken for a port.
        if (colon == 0 || value.find(':', colon + 1) != std::string::npos)
            return false;
    }
    std::string port = value.substr(colon + 1);
    // At most five digits keep strtol from overflowing, and the digits-only test refuses the sign
    // or leading blanks that it would accept.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long number = std::strtol(port.c_str(), nullptr, 10);
    // Five digits still allow 0 and 65536 to 99999, so the range is tested too; "00080" passes as
    // 80.
    return number >= 1 && number <= 65535;
}

} // namespace

bool CheckHostOverride(const KnownModule &module, std::string *error) {
    const char *value = std::getenv(module.hostVariable);
    if (value == nullptr)
        return true;
    std::string text = value;
    // The cleaned copy is for the message only; the checks below read the value as given.
    std::string shown = CleanText(text, Controls::ToSpace);
    if (IsServiceHost(value) && PortIsUsable(text))
        return true;
    *error = Printed(HostText("%s='%s' is not HOST or HOST:PORT (a name or address, a port from 1 to 65535); "
                              "unset it to use the service's own host"),
                     module.hostVariable, shown.c_str());
    return false;
}

std::string ValueForModule(std::string_view module, std::string_view key, const std::string &value) {
    // The length is tested before strncasecmp reads eight characters, since a string_view may be
    // shorter and has no terminator to stop at.
    if (module != "ratefeed" || key.size() != 8 || strncasecmp(key.data(), "cbr.list", 8) != 0)
        return value;
    std::string codes = value;
    // "usd,eur" becomes "USD EUR", while "usd, eur" keeps two blanks, as each separator is
    // replaced on its own. Letters are raised by their ASCII range, so the locale plays no part,
    // and * stays as it is.
    for (char &c : codes) {
        if (c == ',' || c == ';' || c == '\t')
            c = ' ';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return codes;
}
