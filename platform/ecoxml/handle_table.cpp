/*
 * Maps handles to slots of a vector and back, and recycles freed slots through a queue linked by
 * index. A lookup succeeds only while the slot is live and its generation matches the handle's.
 * Slots are never erased, so indexes stay valid even when growth moves the entries.
 */
#include "handle_table.h"

#include <utility>

namespace ecoxml {

uint32_t HandleTable::handleOf(uint32_t index) const {
    // Slot index 0 at generation 1 gives (1 << 12) | 1 = 4097.
    return (slots_[index].generation << kSlotBits) | (index + 1);
}

uint32_t HandleTable::indexOf(uint32_t handle) const {
    uint32_t number = handle & kSlotMask;
    if (number == 0 || number > slots_.size())
        return kNoSlot;
    uint32_t index = number - 1;
    if (!slots_[index].live || handleOf(index) != handle)
        return kNoSlot;
    return index;
}

uint32_t HandleTable::add(Entry entry) {
    uint32_t index;
    if (freeHead_ != kNoSlot) {
        index = freeHead_;
        freeHead_ = slots_[index].nextFree;
        // The queue is now empty; with a stale tail, the next release would link behind a slot in
        // use and never set freeHead_.
        if (freeHead_ == kNoSlot)
            freeTail_ = kNoSlot;
    } else if (slots_.size() < kCapacity) {
        slots_.emplace_back(); // the only step that can throw, before anything changed
        index = static_cast<uint32_t>(slots_.size() - 1);
    } else {
        return 0;
    }
    Slot &slot = slots_[index];
    slot.live = true;
    slot.nextFree = kNoSlot;
    slot.entry = std::move(entry);
    return handleOf(index);
}

Entry *HandleTable::find(uint32_t handle) {
    uint32_t index = indexOf(handle);
    return index == kNoSlot ? nullptr : &slots_[index].entry;
}

void HandleTable::release(uint32_t index) {
    Slot &slot = slots_[index];
    slot.live = false;
    slot.generation = (slot.generation + 1) & kGenerationMask;
    slot.nextFree = kNoSlot;
    if (freeTail_ == kNoSlot)
        freeHead_ = index;
    else
        slots_[freeTail_].nextFree = index;
    freeTail_ = index;
}

std::optional<Entry> HandleTable::take(uint32_t handle) {
    uint32_t index = indexOf(handle);
    if (index == kNoSlot)
        return std::nullopt;
    std::optional<Entry> entry(std::move(slots_[index].entry));
    // Moving leaves kind, document and node behind, so the slot is reset before it is queued.
    slots_[index].entry = Entry{};
    release(index);
    return entry;
}

// Nothing here resizes slots_, so an Entry pointer the caller holds to the document stays usable.
void HandleTable::dropBelongingTo(uint32_t document) {
    for (uint32_t index = 0; index < slots_.size(); ++index) {
        Slot &slot = slots_[index];
        if (slot.live && slot.entry.kind != EntryKind::Document && slot.entry.document == document) {
            slot.entry = Entry{};
            release(index);
        }
    }
}

} // namespace ecoxml
