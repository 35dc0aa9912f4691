/*
 * Measures download intervals on the SysMsCount counter; the only state is the count the caller
 * keeps.
 */
#include "hourly_schedule.h"

#include "syslayer.h"

void HourlyScheduleStart(uint32_t *lastFetch) {
    uint32_t now = 0;
    SysMsCount(&now);
    *lastFetch = now - kHourlyInterval;
}

bool HourlyScheduleDue(uint32_t *lastFetch) {
    return ScheduleDue(lastFetch, kHourlyInterval);
}

bool ScheduleDue(uint32_t *lastFetch, uint32_t intervalMs) {
    uint32_t now = 0;
    SysMsCount(&now);
    // Across the wrap, last 4294967000 and now 704 still give 1000.
    if (now - *lastFetch < intervalMs)
        return false;
    *lastFetch = now;
    return true;
}
