// ecbrates: the European Central Bank's daily reference rates, about thirty
// currencies against the euro, downloaded hourly (the bank publishes once a
// working day, around 16:00 CET). Settings: "list", "*" or the codes to
// show, and "base", the currency the rates are given in (EUR unless set),
// which may be any currency the bank quotes: the other rates are then
// worked out from the two euro rates in exact decimal arithmetic.
//
// This header holds the instance record that the host allocates and the
// module-wide state.
#pragma once

#include <cstdint>
#include <type_traits>

#include "code_list.h"
#include "plugin.h"

namespace ecbrates {

constexpr uint32_t kMaxCodes = 40; // currencies one instance selects: every one the bank quotes

struct EcbInstance {
    uint32_t headers;   // request header list, FIELD_LIST_NONE when it could not be made
    uint32_t results;   // one field per selected currency and "Date", or "ERROR", or nothing
    uint32_t lastFetch; // SysMsCount when the last download started, ms
    uint32_t codeCount; // valid entries of codes; 0 selects every currency
    char codes[kMaxCodes][kCodeListEntrySize];
    char base[kCodeListEntrySize]; // "EUR" unless set
};

static_assert(std::is_standard_layout_v<EcbInstance> && std::is_trivial_v<EcbInstance>,
              "the host allocates the record as raw bytes");

// One copy per loaded module, written only by InitModule and DoneModule.
struct ModuleState {
    const HostServices *host; // slot 0 translates the currency names
};
extern ModuleState gModule;

} // namespace ecbrates
