// The instance record of ratefeed: the block the host allocates with the
// size GetInfo announces and hands to every entry point. Plain data; Init
// sets every field the module uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr std::size_t kMaxCodes = 20;    // currencies one instance selects
constexpr std::size_t kCodeEntrySize = 4; // a code of up to three characters, zero-filled

struct RateInstance {
    uint32_t headers;    // request header list, FIELD_LIST_NONE when it could not be made
    uint32_t results;    // one field per selected currency, or "ERROR", or nothing
    uint32_t lastFetch;  // SysMsCount when the last download started, ms
    uint32_t codeCount;  // valid entries of codes; 0 selects every currency
    char codes[kMaxCodes][kCodeEntrySize];
};

static_assert(std::is_standard_layout_v<RateInstance> && std::is_trivial_v<RateInstance>,
              "the host allocates the record as raw bytes");
static_assert(sizeof(RateInstance) == 96, "four 32-bit fields and twenty 4-byte codes");
