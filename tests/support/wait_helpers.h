// Waiting in tests for what another thread does, bounded in time: a test
// that would hang fails instead.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testwait {

// How long a test waits for another thread before it calls that a hang.
constexpr auto kHang = std::chrono::seconds(10);
// How long a test lets a thread run to show that it stays blocked.
constexpr auto kStaysBlocked = std::chrono::milliseconds(100);

// True once done() holds; false when it does not within kHang.
inline bool Eventually(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + kHang;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testwait
