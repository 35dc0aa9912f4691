// The library's one table of handles and the lock that every call holds
// while it looks at the table or at a tree reached through it.
#pragma once

#include <mutex>

#include "handle_table.h"

namespace ecoxml {

struct LibraryState {
    std::mutex mutex;
    HandleTable handles;
};

LibraryState &Library();

} // namespace ecoxml
