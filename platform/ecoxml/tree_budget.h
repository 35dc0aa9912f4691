// The memory one load may take: the file's bytes, which the parser takes
// over and parses in place, and every page of the tree it builds. pugixml allocates through two process-wide
// functions; the library sets them to malloc and free with a count on the
// side, which only a thread inside a load keeps.
#pragma once

#include <cstddef>

namespace ecoxml {

void *CountedAllocate(std::size_t bytes); // pugixml's allocation function

// Far above the tree of any document the services send (tens of KiB give
// well under a MiB), and low enough that the densest reply a module keeps
// cannot make a host large.
constexpr std::size_t kTreeBudget = 16u << 20; // bytes

// While it lives, pugixml's allocations on this thread count against
// kTreeBudget, and one that would pass it fails as out of memory.
class TreeBudgetScope {
  public:
    TreeBudgetScope();
    ~TreeBudgetScope();
    TreeBudgetScope(const TreeBudgetScope &) = delete;
    TreeBudgetScope &operator=(const TreeBudgetScope &) = delete;

    // Whether an allocation was refused for the budget.
    bool exceeded() const { return exceeded_; }
    // Bytes allocated within the scope so far (frees are not subtracted).
    std::size_t used() const { return kTreeBudget - left_; }

  private:
    friend void *CountedAllocate(std::size_t bytes);
    std::size_t left_ = kTreeBudget;
    bool exceeded_ = false;
    TreeBudgetScope *outer_;
};

} // namespace ecoxml
