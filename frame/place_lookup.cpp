/*
 * Builds the address of a place look-up and reads its reply. MakePlacePrefix gives the part up to
 * the query, ComposePlaceAddress adds the encoded name, and ReadPlaceReply takes the downloaded
 * file and yields coordinates and, if wanted, a name to show.
 */
#include "place_lookup.h"

#include <cstring>

#include "json_reply.h"
#include "query_value.h"
#include "service_host.h"
#include "text.h"

namespace {

constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;

constexpr uint32_t kShownPartSize = 192; // a name, a region or a country

// "Name, Region, Country" into shown, a part left out when absent or when
// it repeats the one before ("Moscow, Moscow, Russia" reads as a fault).
void JoinPlaceName(const Json *best, char *shown, uint32_t shownSize) {
    // Each part keeps its own buffer because previous points into the last one used; with a single
    // buffer the next part would overwrite what it is compared with.
    char parts[3][kShownPartSize];
    const char *keys[3] = {"name", "admin1", "country"};
    char joined[kShownPartSize] = "";
    const char *previous = "";
    for (int i = 0; i < 3; ++i) {
        parts[i][0] = '\0';
        // previous moves on only when a part is kept, so "Moscow", "Moscow", "Russia" becomes
        // "Moscow, Russia".
        if (!StringText(Member(best, keys[i]), parts[i], sizeof parts[i]) || parts[i][0] == '\0' ||
            std::strcmp(parts[i], previous) == 0)
            continue;
        if (joined[0] != '\0')
            TextAppendUtf8(joined, sizeof joined, ", ");
        TextAppendUtf8(joined, sizeof joined, parts[i]);
        previous = parts[i];
    }
    if (joined[0] != '\0')
        TextCopy(shown, shownSize, joined);
}

} // namespace

void MakePlacePrefix(char *prefix, uint32_t size, const char *override) {
    // A null or empty override is refused by IsServiceHost and leads to the HTTPS address.
    if (IsServiceHost(override))
        TextFormat(prefix, size, "http://%s%s", override, kPlacePath);
    else
        TextFormat(prefix, size, "https://%s%s", kPlaceHost, kPlacePath);
}

uint32_t ComposePlaceAddress(char *url, uint32_t size, const char *prefix, const char *place) {
    if (size == 0)
        return 0;
    url[0] = '\0';
    // The chain must stop at the first failure: a failed append empties url, and a later one would
    // otherwise start a fragment in it.
    bool fits = AppendAddressText(url, size, prefix) && AppendAddressText(url, size, "?name=") &&
                AppendQueryValue(url, size, place) && AppendAddressText(url, size, "&count=1");
    return fits ? 1 : 0;
}

PlaceReply ReadPlaceReply(const char *fileName, char (&latitude)[kCoordinateSize],
                          char (&longitude)[kCoordinateSize], char *shown, uint32_t shownSize) {
    Json reply = LoadJsonReply(fileName);
    // A file that could not be read or parsed arrives as a discarded value, which is no object
    // either.
    if (!reply.is_object())
        return PlaceReply::Unreadable;
    const Json *results = Member(&reply, "results");
    if (results == nullptr || (results->is_array() && results->empty()))
        return PlaceReply::NotFound; // the service leaves "results" out when nothing matches
    // If "results" is not an array, best is nullptr; the number checks below then fail and the
    // reply counts as unreadable.
    const Json *best = Element(results, 0);
    double north = 0;
    double east = 0;
    // Both coordinates are formatted into local buffers first, so the caller's pair changes only
    // when both are usable.
    char lat[kCoordinateSize];
    char lon[kCoordinateSize];
    if (!NumberIn(Member(best, "latitude"), -kLatitudeLimit, kLatitudeLimit, &north) ||
        !NumberIn(Member(best, "longitude"), -kLongitudeLimit, kLongitudeLimit, &east) ||
        !FormatCoordinate(north, kLatitudeLimit, lat) || !FormatCoordinate(east, kLongitudeLimit, lon))
        return PlaceReply::Unreadable;
    TextCopy(latitude, sizeof latitude, lat);
    TextCopy(longitude, sizeof longitude, lon);
    if (shown != nullptr && shownSize > 0)
        JoinPlaceName(best, shown, shownSize);
    return PlaceReply::Found;
}

