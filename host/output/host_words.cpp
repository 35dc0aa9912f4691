/*
 * Turns the modules' English labels and download errors into display text by exact lookup in
 * constant tables, and passes on unchanged whatever no table holds. A label takes a single lookup.
 * An error is tried first against the forms that hold a number of seconds, then as a connection
 * error with a host behind it, and last as a whole. Since matching is by spelling, an entry that
 * differs from the module's text by one letter leaves that text untranslated.
 */
#include "host_words.h"

#include <string_view>

#include "translation.h"

namespace {

// The labels of sixcast, daycast, obsfeed, meteocast, alertfeed, ecbrates
// and metarfeed results.
constexpr const char *kFieldLabels[] = {
    HostWord("Time"),
    HostWord("Cloud Cover"),
    HostWord("Pressure"),
    HostWord("Temperature"),
    HostWord("Humidity"),
    HostWord("Wind"),
    HostWord("Falls"),
    HostWord("Conditions"),
    HostWord("Updated"),
    HostWord("Visibility"),
    HostWord("Sky conditions"),
    HostWord("Weather"),
    HostWord("Relative Humidity"),
    HostWord("Pressure (altimeter)"),
    HostWord("Precipitation last hour"),
    HostWord("Heat index"),
    HostWord("Windchill"),
    HostWord("Dew Point"),
    HostWord("Feels Like"),
    HostWord("Precipitation"),
    HostWord("Place"),
    HostWord("Gusts"),
    HostWord("UV Index"),
    HostWord("Sunrise"),
    HostWord("Sunset"),
    HostWord("Daylight"),
    HostWord("Moon"),
    HostWord("Air Quality"),
    HostWord("Ozone"),
    HostWord("Pollen"),
    HostWord("Event"),
    HostWord("Severity"),
    HostWord("Level"),
    HostWord("Area"),
    HostWord("From"),
    HostWord("Until"),
    HostWord("Headline"),
    HostWord("Description"),
    HostWord("Warnings"),
    HostWord("Date"),
    HostWord("Station"),
    HostWord("Flight category"),
    HostWord("Report"),
};

// The texts of the download cycle's code table, spelled as the modules
// give them.
constexpr const char *kDownloadErrors[] = {
    HostWord("Not enought memory"),  HostWord("Invalid address"),         HostWord("Host not found"),
    HostWord("Socket error"),        HostWord("Connection refused"),      HostWord("Network unreach"),
    HostWord("No buffer space avaible"), HostWord("Connection error"),    HostWord("Connection lost"),
    HostWord("Invalid response"),    HostWord("Connection time out"),     HostWord("Internal data error"),
    HostWord("Too many open files"),
};

// Those a host name explains.
constexpr std::string_view kConnectionErrors[] = {
    "Host not found",  "Socket error",    "Connection refused", "Network unreach",
    "Connection error", "Connection lost", "Connection time out", "Invalid response",
};

// The cycle's texts that name a time ("no byte from the server for 60 s"),
// spelled as the modules give them; %s is the number of seconds.
constexpr const char *kTimedDownloadErrors[] = {
    HostWord("no byte from the server for %s s"),
    HostWord("the download took longer than %s s"),
};

// The number that text holds in the place of form's %s, if text has that form.
bool SecondsOfForm(std::string_view form, std::string_view text, std::string_view *seconds) {
    // The form must contain %s, as both entries of kTimedDownloadErrors do. "no byte from the
    // server for %s s" splits into "no byte from the server for " and " s", so a text with 60
    // between them yields "60".
    std::size_t mark = form.find("%s");
    std::string_view before = form.substr(0, mark);
    std::string_view after = form.substr(mark + 2);
    // The size must exceed both parts together, so that at least one character is left for the
    // number and the two parts cannot overlap in a short text.
    if (text.size() <= before.size() + after.size() || !text.starts_with(before) || !text.ends_with(after))
        return false;
    *seconds = text.substr(before.size(), text.size() - before.size() - after.size());
    // *seconds is already set when this test fails, so it means something only after a true
    // result. It is a view into text and must not outlive it.
    return seconds->find_first_not_of("0123456789.") == std::string_view::npos;
}

// N is deduced from the table, so entries can be added without keeping a count. The comparison is
// exact and case-sensitive: "Wind" is found, "wind" comes back as it is.
template <std::size_t N>
std::string Shown(const char *const (&known)[N], const std::string &text) {
    for (const char *word : known) {
        if (text == word)
            return HostText(word);
    }
    return text;
}

} // namespace

std::string ShownLabel(const std::string &key) { return Shown(kFieldLabels, key); }

std::string ShownError(const std::string &error) {
    for (const char *form : kTimedDownloadErrors) {
        std::string_view seconds;
        if (SecondsOfForm(form, error, &seconds)) {
            std::string shown = HostText(form);
            // A translation without %s is shown as it stands, without the number.
            if (std::size_t mark = shown.find("%s"); mark != std::string::npos)
                shown.replace(mark, 2, seconds);
            return shown;
        }
    }
    std::size_t colon = error.find(": ");
    if (colon != std::string::npos && IsConnectionError(error.substr(0, colon)))
        return Shown(kDownloadErrors, error.substr(0, colon)) + error.substr(colon);
    return Shown(kDownloadErrors, error);
}

// Matches the bare text only: with a host still attached the result is false, which is why
// ShownError cuts the text at the colon first.
bool IsConnectionError(const std::string &error) {
    for (std::string_view word : kConnectionErrors) {
        if (error == word)
            return true;
    }
    return false;
}
