/*
 * Turns a forecast XML file into the instance's day records. The walk calls FillDay for each day
 * element, and FillDay has the date line, the temperatures and the conditions read by separate
 * helpers. The instance and the country's date format travel through the walk's untyped context
 * pointer. Helpers that look up a child element release it themselves, and the day count is stored
 * only after the walk succeeds.
 */
#include "daily_reader.h"

#include "country_date.h"
#include "date_line.h"
#include "decimal_degrees.h"
#include "ecoxml.h"
#include "host_translation.h"
#include "text.h"
#include "xml_access.h"
#include "xml_walk.h"

namespace daycast {

namespace {

constexpr uint32_t kDatePartSize = 8; // "day", "month", "year"
constexpr uint32_t kTextSize = 32;    // temperatures and conditions

constexpr MissingText kEmpty = MissingText::StoreEmpty;

struct Reading {
    DaycastInstance *instance;
    CountryDate country;
};

void ReadDateLine(DayRecord &record, uint32_t forecastDay, const CountryDate &country) {
    // Cleared first, so a day without a date element does not keep the line of an earlier
    // download.
    record.date[0] = '\0';
    uint32_t date = XmlFindChild(forecastDay, "date");
    if (date == 0)
        return;
    char day[kDatePartSize];
    char month[kDatePartSize];
    char year[kDatePartSize];
    ChildText(day, sizeof day, date, "day", kEmpty);
    ChildText(month, sizeof month, date, "month", kEmpty);
    ChildText(year, sizeof year, date, "year", kEmpty);
    uint32_t n = WriteDateOrder(record.date, day, month, year, country);
    // The short date goes behind the prefix in the room that is left: "5.06.2026, " takes 11
    // characters, so 20 of the 31 bytes remain.
    if (n > 0)
        ChildText(record.date + n, kDateLineLimit - n, date, "pretty_short", kEmpty);
    XmlRelease(date);
}

// An empty text leaves the temperature at no value.
void ReadDegrees(int32_t *value, uint32_t parent, const char *name) {
    char text[kTextSize];
    ChildText(text, sizeof text, parent, name, kEmpty);
    if (text[0] != '\0')
        *value = DecimalDegrees(text);
}

// Without the element neither value is written, so the caller must have set both to
// NO_TEMPERATURE.
void ReadPair(int32_t *fahrenheit, int32_t *celsius, uint32_t forecastDay, const char *name) {
    uint32_t element = XmlFindChild(forecastDay, name);
    if (element == 0)
        return;
    ReadDegrees(fahrenheit, element, "fahrenheit");
    ReadDegrees(celsius, element, "celsius");
    XmlRelease(element);
}

// The host is asked for every day, also for an empty text.
void ReadConditions(DayRecord &record, uint32_t forecastDay) {
    char text[kTextSize];
    ChildText(text, sizeof text, forecastDay, "conditions", kEmpty);
    TranslateInto(gModule.host, text, record.conditions, sizeof record.conditions);
}

void FillDay(void *context, uint32_t index, uint32_t forecastDay) {
    Reading &reading = *static_cast<Reading *>(context);
    // The index is not checked here; the kMaxDays limit given to the walk keeps it within the
    // array.
    DayRecord &record = reading.instance->area.days[index];
    ReadDateLine(record, forecastDay, reading.country);
    // The record may still hold an earlier day or bytes of an error text, and ReadPair writes only
    // what it finds, so these come first.
    record.lowCelsius = NO_TEMPERATURE;
    record.highCelsius = NO_TEMPERATURE;
    record.lowFahrenheit = NO_TEMPERATURE;
    record.highFahrenheit = NO_TEMPERATURE;
    ReadPair(&record.lowFahrenheit, &record.lowCelsius, forecastDay, "low");
    ReadPair(&record.highFahrenheit, &record.highCelsius, forecastDay, "high");
    ReadConditions(record, forecastDay);
}

} // namespace

void ReadDailyForecast(DaycastInstance *instance, const char *fileName) {
    // The country is asked once per document, so all its date lines share one order.
    Reading reading{instance, QueryCountryDate()};
    const NamedChildren names{"forecast", "simpleforecast", "forecastday", kMaxDays};
    uint32_t count = 0;
    // The count stays local until the walk reports success; a file that cannot be loaded leaves
    // the old one standing.
    if (VisitNamedChildren(fileName, names, FillDay, &reading, &count))
        instance->dayCount = count;
}

} // namespace daycast
