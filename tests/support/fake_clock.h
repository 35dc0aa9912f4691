// A settable millisecond counter for the schedule tests. The test binary
// defines DosQuerySysInfo itself and exports it (ENABLE_EXPORTS), so both
// the statically linked system layer and a dlopen'ed plug-in read this
// clock instead of libos2's.
#pragma once

#include <cstdint>

namespace fakeclock {

// The value every later SysMsCount reads.
void Set(uint32_t ms);
uint32_t Now();

} // namespace fakeclock
