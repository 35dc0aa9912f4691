// A thread-safe table from 32-bit handles to shared objects. Handles come
// from one process-wide counter shared by every table, so a field-list
// handle is never also a connection handle, and a released handle is not
// handed out again until the counter has gone round (stale handles are
// refused). 0 and FIELD_LIST_NONE are never handed out.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ecshttp {

// The next candidate from the shared counter (never 0 or 0xFFFFFFFF).
uint32_t NextHandleCandidate();

template <typename T> class HandleTable {
  public:
    // Stores object and returns its new handle.
    uint32_t add(std::shared_ptr<T> object) {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t handle = NextHandleCandidate();
        while (objects_.count(handle) != 0)
            handle = NextHandleCandidate();
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    // The object of handle, or nullptr for an unknown or released handle.
    std::shared_ptr<T> find(uint32_t handle) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : it->second;
    }

    // Takes the object out of the table (nullptr when unknown). Callers
    // that still hold it keep it alive until they let go.
    std::shared_ptr<T> remove(uint32_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = objects_.find(handle);
        if (it == objects_.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

  private:
    mutable std::mutex mutex_;
    std::unordered_map<uint32_t, std::shared_ptr<T>> objects_;
};

} // namespace ecshttp
