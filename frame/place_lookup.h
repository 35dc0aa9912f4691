// The place look-up of Open-Meteo's geocoding interface, which meteocast
// and alertfeed share: a name turned into coordinates once, its best match
// only.
#pragma once

#include <cstdint>

#include "coordinate_text.h"

constexpr char kPlaceHost[] = "geocoding-api.open-meteo.com";
constexpr char kPlacePath[] = "/v1/search";
constexpr char kPlaceNotFound[] = "Place not found"; // the error a module shows, translated

// The look-up's address up to its query: the service's host over HTTPS,
// or override (HOST[:PORT], IsServiceHost) over plain HTTP.
void MakePlacePrefix(char *prefix, uint32_t size, const char *override);

// The look-up of the place name, its best match only. 0 when the address
// does not fit (url is then ""), else 1.
[[nodiscard]] uint32_t ComposePlaceAddress(char *url, uint32_t size, const char *prefix, const char *place);

enum class PlaceReply {
    Found,     // latitude and longitude hold the best match
    NotFound,  // a look-up reply without a match
    Unreadable // not the reply of a look-up
};

// The coordinates of the first of "results", in the form of the settings;
// with shown (shownSize bytes), also its name, region and country joined
// for display (shown is left as it was when the match has none of them).
PlaceReply ReadPlaceReply(const char *fileName, char (&latitude)[kCoordinateSize],
                          char (&longitude)[kCoordinateSize], char *shown = nullptr, uint32_t shownSize = 0);
