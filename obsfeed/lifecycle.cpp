// Init, Done and Store: the "ICAO" setting and the instance's two lists.
#include <cstddef>

#include "ecshttp.h"
#include "hourly_schedule.h"
#include "request_headers.h"
#include "station.h"
#include "text.h"

namespace obsfeed {

namespace {

// Room for four letters and one more, so that a fifth shows as too long.
constexpr std::size_t kCodeBufferSize = 6;

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char ToUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Exactly four ASCII letters, stored upper case; false leaves out as it was.
bool ReadStationCode(const char *text, char out[kStationCodeLength]) {
    for (std::size_t i = 0; i < kStationCodeLength; ++i)
        if (!IsAsciiLetter(text[i]))
            return false; // also stops at a terminator before the fourth letter
    if (text[kStationCodeLength] != '\0')
        return false;
    for (std::size_t i = 0; i < kStationCodeLength; ++i)
        out[i] = ToUpperAscii(text[i]);
    return true;
}

} // namespace

uint32_t Init(uint32_t settings, ObsInstance *station) {
    char code[kCodeBufferSize] = "";
    HTTPClntReqFldGet(settings, kStationKey, code, sizeof code); // a missing key leaves ""
    if (!ReadStationCode(code, station->station))
        return INIT_BAD_SETTINGS;

    if (HTTPClntReqFldCreate(&station->results) != 0)
        return INIT_NO_RESOURCE;
    station->headers = CreateRequestHeaders(kAcceptText);

    HourlyScheduleStart(&station->lastFetch); // the first Update downloads at once
    ResetTemperatures(station);
    return INIT_READY;
}

void Done(ObsInstance *station) {
    HTTPClntReqFldDestroy(station->results);
    DestroyRequestHeaders(station->headers);
}

uint32_t Store(ObsInstance *station, uint32_t settings) {
    char code[kStationCodeLength + 1];
    TextCopyN(code, sizeof code, station->station, kStationCodeLength);
    HTTPClntReqFldSet(settings, kStationKey, code, FIELD_SET_REPLACE);
    return 0;
}

} // namespace obsfeed
