// Init, Done, Store and GetResult: the "cbr.list" setting and the
// instance's two lists.
#include "currency_list.h"
#include "ecshttp.h"
#include "hourly_schedule.h"
#include "ratefeed.h"
#include "request_headers.h"
#include "service_host.h"

namespace ratefeed {

const char *RatesHost() {
    return ServiceHost(kHostOverrideVariable, kServiceHost);
}

uint32_t Init(uint32_t settings, RateInstance *instance) {
    char list[kListSize];
    // Checked before any list is created, so a refused setting leaves nothing to release.
    if (HTTPClntReqFldGet(settings, kListKey, list, sizeof list) != 0 || list[0] == '\0')
        return INIT_BAD_SETTINGS;
    ParseCurrencyList(list, &instance->codeCount, instance->codes);

    if (HTTPClntReqFldCreate(&instance->results) != 0)
        return INIT_NO_RESOURCE;
    // Not a reason to fail: headers may hold FIELD_LIST_NONE, and Init still reports ready.
    instance->headers = CreateRequestHeaders(kAcceptDocuments);

    HourlyScheduleStart(&instance->lastFetch); // the first Update downloads at once
    return INIT_READY;
}

// Releases the two lists Init made; the record itself belongs to the host.
void Done(RateInstance *instance) {
    HTTPClntReqFldDestroy(instance->results);
    DestroyRequestHeaders(instance->headers);
}

uint32_t Store(RateInstance *instance, uint32_t settings) {
    // Twenty codes of three characters, each with its space, take 80 bytes, and the terminator
    // makes 81.
    char list[kStoredListSize];
    FormatCurrencyList(instance->codeCount, instance->codes, list, sizeof list);
    HTTPClntReqFldSet(settings, kListKey, list, FIELD_SET_REPLACE);
    return 0;
}

// Turns the copy's zero for success into 0 and every other outcome into 1.
uint32_t GetResult(RateInstance *instance, uint32_t output) {
    return HTTPClntReqFldCopy(output, instance->results, 0) == 0 ? 0 : 1;
}

} // namespace ratefeed
