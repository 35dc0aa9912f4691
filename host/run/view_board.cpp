/*
 * Holds the newest views under one mutex and signals changes through an eventfd. A change raises
 * the version under the lock, and the wake comes after the unlock, so the woken reader need not
 * wait for the caller to let go. A reader has to drain before it takes its snapshot: a change that
 * lands in between then leaves the descriptor readable.
 */
#include "view_board.h"

#include <sys/eventfd.h>
#include <unistd.h>

ViewBoard::ViewBoard(std::vector<InstanceView> first)
    : views_(std::move(first)), answered_(views_.size(), false),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ViewBoard::~ViewBoard() {
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void ViewBoard::publish(std::size_t i, const InstanceView &view) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The caller's copy may predate a toggle, so the board's own flag is put back over it.
        bool alternate = views_[i].alternate;
        views_[i] = view;
        views_[i].alternate = alternate;
        ++version_;
    }
    wake();
}

bool ViewBoard::toggle(const std::string &name) {
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (InstanceView &view : views_) {
            if (view.name == name) {
                view.alternate = !view.alternate;
                found = true;
            }
        }
        if (found)
            ++version_;
    }
    if (found)
        wake();
    return found;
}

void ViewBoard::answered(std::size_t i) {
    bool all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Workers report after each Update; counting an instance once keeps answeredCount_ from
        // passing the number of views.
        if (answered_[i])
            return;
        answered_[i] = true;
        all = ++answeredCount_ == views_.size();
    }
    if (all)
        wake();
}

uint64_t ViewBoard::snapshot(std::vector<InstanceView> *views) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *views = views_;
    return version_;
}

uint64_t ViewBoard::version() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return version_;
}

bool ViewBoard::allAnswered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answeredCount_ == views_.size();
}

void ViewBoard::drain() const {
    // One read resets the counter, so three wakes need one drain; with none pending the
    // nonblocking read returns at once.
    uint64_t count;
    (void)!read(wakeFd_, &count, sizeof count);
}

void ViewBoard::wake() const {
    uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}
