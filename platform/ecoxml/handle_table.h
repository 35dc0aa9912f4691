// The table behind every handle the library hands out: documents, nodes
// and enumerations share one handle space, so a handle of one kind is never
// also a handle of another. The low bits of a handle hold its slot number,
// the high bits the slot's generation, which changes each time the slot is
// freed: a released or made-up handle finds nothing instead of reaching the
// object that took its slot. Freed slots are reused oldest first. The table
// does not lock; its user holds the library's lock around every call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <pugixml.hpp>

#include "process_budget.h"

namespace ecoxml {

enum class EntryKind : uint8_t { Document, Node, Children };

struct Entry {
    EntryKind kind = EntryKind::Node;
    uint32_t document = 0;                    // handle of the owning document (0 for a document itself)
    std::unique_ptr<DocumentMemory> memory;   // Document: its share of the process's budget (after the tree goes)
    std::unique_ptr<pugi::xml_document> tree; // Document: the parsed tree, never null
    pugi::xml_node node;                      // Node: the node; Children: the next child to hand out (empty at the end)
};

class HandleTable {
  public:
    static constexpr unsigned kSlotBits = 12;
    static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr uint32_t kCapacity = kSlotMask; // slot numbers 1..kSlotMask, 0 is never a slot
    static constexpr uint32_t kGenerationMask = 0xFFFFFFFFu >> kSlotBits;

    // The new handle, or 0 when every slot is taken. May throw
    // std::bad_alloc; the table is unchanged then.
    uint32_t add(Entry entry);

    // The live entry of handle, else nullptr. Valid until the next add or
    // remove.
    Entry *find(uint32_t handle);

    // Frees handle and hands back its entry (nothing for a dead handle), so
    // that the caller can destroy it after letting go of the lock.
    std::optional<Entry> take(uint32_t handle);

    // Frees every node and enumeration handle of document.
    void dropBelongingTo(uint32_t document);

  private:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

    struct Slot {
        uint32_t generation = 0;
        bool live = false;
        uint32_t nextFree = kNoSlot; // next index in the free queue while the slot is free
        Entry entry;
    };

    uint32_t handleOf(uint32_t index) const;
    // The index of a live handle's slot, else kNoSlot.
    uint32_t indexOf(uint32_t handle) const;
    void release(uint32_t index);

    std::vector<Slot> slots_;
    uint32_t freeHead_ = kNoSlot; // oldest freed slot
    uint32_t freeTail_ = kNoSlot; // newest freed slot
};

} // namespace ecoxml
