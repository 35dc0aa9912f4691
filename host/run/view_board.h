// The newest view of every instance: the workers leave their results here
// and the writer takes a copy of all of them when it is ready to write. A
// worker only ever waits for the short copy, never for the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "output.h"

class ViewBoard {
  public:
    explicit ViewBoard(std::vector<InstanceView> first);
    ~ViewBoard();
    ViewBoard(const ViewBoard &) = delete;
    ViewBoard &operator=(const ViewBoard &) = delete;

    bool ready() const { return wakeFd_ >= 0; }

    // Instance i's newest view; wakes the writer. The board keeps its own
    // "alternate" through every publish: only toggle() changes it.
    void publish(std::size_t i, const InstanceView &view);
    // Switches the short text of the instance of that name between its
    // template and its template-alt, and wakes the writer; false when no
    // instance has that name.
    bool toggle(const std::string &name);
    // Instance i has answered its first Update (with news or not).
    void answered(std::size_t i);

    // Every view as it stands; returns its version (higher is newer).
    uint64_t snapshot(std::vector<InstanceView> *views) const;
    uint64_t version() const;
    bool allAnswered() const;

    // Readable when something changed since the last drain.
    int wakeFd() const { return wakeFd_; }
    void drain() const;
    void wake() const;

  private:
    mutable std::mutex mutex_;
    std::vector<InstanceView> views_;
    std::vector<bool> answered_;
    std::size_t answeredCount_ = 0;
    uint64_t version_ = 1;
    int wakeFd_ = -1;
};
