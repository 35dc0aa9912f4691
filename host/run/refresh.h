// Asking instances again now, from any thread: SIGUSR1 asks them all, a
// click on a block of i3bar asks one.
#pragma once

#include <string>

class RefreshRequests {
  public:
    virtual ~RefreshRequests() = default;
    // Every instance: ended and created again (Done, then Init), which
    // downloads at once.
    virtual void refreshAll() = 0;
    // The instance of that config section the same way; false when there is
    // no instance of that name.
    virtual bool refreshInstance(const std::string &name) = 0;
};
