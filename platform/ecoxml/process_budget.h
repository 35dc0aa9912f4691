// The memory that the documents of the whole process may hold together.
// A load first takes a share as large as one load's budget, waiting for
// room while other loads hold theirs; once parsed, the document keeps only
// what its file and tree took (nothing after a failure) until it is
// released or loaded again. So any number of instances reading dense
// replies at one moment stays within this bound, not within a multiple of
// it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

namespace ecoxml {

// Two loads at their full budget (tree_budget.h) at once.
constexpr std::size_t kProcessBudget = 32u << 20; // bytes
// A load that finds no room for this long fails as out of memory rather
// than hold its caller (a module's Update) for ever.
constexpr std::chrono::seconds kRoomWait{20};

class DocumentMemory {
  public:
    // A share of bytes, once the process has room for it; nullptr after
    // wait without room.
    static std::unique_ptr<DocumentMemory> reserve(std::size_t bytes, std::chrono::milliseconds wait);
    ~DocumentMemory(); // gives the share back
    DocumentMemory(const DocumentMemory &) = delete;
    DocumentMemory &operator=(const DocumentMemory &) = delete;

    // Keeps only bytes of the share (no more than it holds) and gives the
    // rest back to waiting loads.
    void keep(std::size_t bytes);
    std::size_t held() const { return held_; }

    // Bytes of the budget held by all documents and loads now (for tests).
    static std::size_t heldInProcess();

  private:
    explicit DocumentMemory(std::size_t bytes) : held_(bytes) {}
    std::size_t held_;
};

} // namespace ecoxml
