// A process-wide table of kernel objects addressed by 32-bit handles, as
// the system hands them out: never 0 nor 0xFFFFFFFF, valid in every thread
// and module, and not handed out again right after a close. The low bits
// hold the slot number, the high bits the slot's generation, which changes
// every time the slot is freed, so a stale handle is refused instead of
// reaching a newer object. Objects are shared: a caller that found one keeps
// it alive while it uses it, even if another thread closes the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace os2 {

template <typename T>
class HandleTable {
  public:
    static constexpr unsigned kSlotBits = 12;
    static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr uint32_t kCapacity = kSlotMask; // slot numbers 1..kSlotMask
    static constexpr uint32_t kGenerationMask = 0xFFFFFFFFu >> kSlotBits;

    // The new handle, or 0 when the table is full. May throw std::bad_alloc
    // (the table is unchanged then).
    uint32_t add(std::shared_ptr<T> object) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (freeRing_.empty())
            freeRing_.resize(kCapacity); // once, so that remove never allocates
        uint32_t index;
        if (slots_.size() < kCapacity) {
            // Fresh slots first: a freed one waits as long as possible.
            slots_.push_back(Slot{});
            index = static_cast<uint32_t>(slots_.size() - 1);
        } else if (freeCount_ > 0) {
            index = freeRing_[freeHead_];
            freeHead_ = (freeHead_ + 1) % kCapacity;
            --freeCount_;
        } else {
            return 0;
        }
        slots_[index].object = std::move(object);
        return handleOf(index);
    }

    // The object of a live handle, else nullptr.
    std::shared_ptr<T> find(uint32_t handle) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int64_t index = indexOf(handle);
        return index < 0 ? nullptr : slots_[index].object;
    }

    // Frees the handle and gives back its object (nullptr for a dead handle).
    std::shared_ptr<T> remove(uint32_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        int64_t found = indexOf(handle);
        if (found < 0)
            return nullptr;
        uint32_t index = static_cast<uint32_t>(found);
        Slot &slot = slots_[index];
        std::shared_ptr<T> object = std::move(slot.object);
        slot.object.reset();
        do {
            slot.generation = (slot.generation + 1) & kGenerationMask;
        } while (handleOf(index) == 0xFFFFFFFFu);
        freeRing_[(freeHead_ + freeCount_) % kCapacity] = index;
        ++freeCount_;
        return object;
    }

  private:
    struct Slot {
        uint32_t generation = 0;
        std::shared_ptr<T> object; // empty while the slot is free
    };

    uint32_t handleOf(uint32_t index) const { return (slots_[index].generation << kSlotBits) | (index + 1); }

    // The slot index of a live handle, else -1.
    int64_t indexOf(uint32_t handle) const {
        uint32_t number = handle & kSlotMask;
        if (number == 0 || number > slots_.size())
            return -1;
        uint32_t index = number - 1;
        if (!slots_[index].object || handleOf(index) != handle)
            return -1;
        return index;
    }

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeRing_; // freed slot indices, oldest at freeHead_
    uint32_t freeHead_ = 0;
    uint32_t freeCount_ = 0;
};

} // namespace os2
