// What the client needs from the field-list table.
#pragma once

#include <cstdint>
#include <vector>

#include "field_list.h"

namespace ecshttp {

// A copy of the fields of list handle; false for an unknown handle.
[[nodiscard]] bool SnapshotFieldList(uint32_t handle, std::vector<Field> *fields);

} // namespace ecshttp
