/*
 * Answers from fixed tables which field names a module can report and which setting one of its
 * fields depends on. Both lookups compare names exactly, case included, and return pointers to
 * static data that the caller must not free.
 */
#include "known_fields.h"

#include <map>

const std::vector<std::string_view> *KnownFields(std::string_view module) {
    static const std::map<std::string_view, std::vector<std::string_view>> kFields = {
        {"sixcast", {"Time", "Cloud Cover", "Pressure", "Temperature", "Humidity", "Wind", "Falls"}},
        {"daycast", {"Time", "Temperature", "Falls"}},
        {"meteocast",
         {"Place", "Temperature", "Feels Like", "Conditions", "Wind", "Gusts", "Humidity", "Pressure",
          "Precipitation", "UV Index", "Visibility", "Cloud Cover", "Air Quality", "PM2.5", "PM10", "Ozone",
          "Pollen", "Time", "Sunrise", "Sunset", "Daylight", "Moon"}},
    };
    // nullptr means that the names are not known here, not that the module reports none.
    auto found = kFields.find(module);
    return found != kFields.end() ? &found->second : nullptr;
}

const FieldCondition *ConditionOfField(std::string_view module, std::string_view field) {
    static const FieldCondition kAir = {"air", {"eu", "us"}, "air = eu or us"};
    static const std::string_view kAirFields[] = {"Air Quality", "PM2.5", "PM10", "Ozone", "Pollen"};
    if (module != "meteocast")
        return nullptr;
    // The five names share one condition, so "PM10" and "Pollen" give the same pointer.
    for (std::string_view air : kAirFields) {
        if (field == air)
            return &kAir;
    }
    return nullptr;
}
