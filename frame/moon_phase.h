// The moon's phase on a date, computed from the mean synodic month (the
// forecast services give none), and its name in the family's words.
#pragma once

#include <cstdint>

constexpr int32_t kMoonPhaseCount = 8;

// The untranslated names, new moon first, in the order of the phases.
inline constexpr const char *kMoonPhaseNames[kMoonPhaseCount] = {
    "new moon",  "waxing crescent", "first quarter", "waxing gibbous",
    "full moon", "waning gibbous",  "last quarter",  "waning crescent",
};

// The phase at noon UTC of year-month-day (0 new moon .. 7 waning
// crescent, each the eighth of the month around its moment); -1 for a date
// that is not one (month 1..12, day 1..31, year 1900..9999).
int32_t MoonPhaseOfDate(int32_t year, int32_t month, int32_t day);

// The phase of a leading "2026-12-24" of text; -1 when text starts with
// no such date.
int32_t MoonPhaseOfDateText(const char *text);
