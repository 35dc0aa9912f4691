#include "tree_budget.h"

#include <cstdlib>

#include <pugixml.hpp>

namespace ecoxml {

namespace {

thread_local TreeBudgetScope *tCurrent = nullptr; // the innermost load of this thread

void CountedFree(void *block) {
    std::free(block);
}

// Installed when the library is loaded, before any document exists, and
// the previous pair put back when it is unloaded, so pugixml never calls
// into a library that is gone. Memory is malloc's either way, so a block
// taken before (or for another user of pugixml) is freed just the same.
struct InstallAllocator {
    pugi::allocation_function previousAllocate;
    pugi::deallocation_function previousFree;
    InstallAllocator()
        : previousAllocate(pugi::get_memory_allocation_function()),
          previousFree(pugi::get_memory_deallocation_function()) {
        pugi::set_memory_management_functions(CountedAllocate, CountedFree);
    }
    ~InstallAllocator() { pugi::set_memory_management_functions(previousAllocate, previousFree); }
} gInstall;

} // namespace

void *CountedAllocate(std::size_t bytes) {
    TreeBudgetScope *scope = tCurrent;
    if (scope != nullptr) {
        if (bytes > scope->left_) {
            scope->exceeded_ = true;
            return nullptr;
        }
        scope->left_ -= bytes;
    }
    return std::malloc(bytes);
}

TreeBudgetScope::TreeBudgetScope() : outer_(tCurrent) {
    tCurrent = this;
}

TreeBudgetScope::~TreeBudgetScope() {
    tCurrent = outer_;
}

} // namespace ecoxml
