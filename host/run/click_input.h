// Where i3bar's click events come in. i3bar writes them to infohost's
// standard input (when the header asks for them); a click on an
// instance's block asks that instance again, through
// RefreshRequests::refreshInstance with the block's "name". The run loop
// starts this with --format i3bar only: no other bar writes to standard
// input, and infohost must not read a terminal's.
#pragma once

#include "refresh.h"

class ClickInput {
  public:
    // The reader of the events plugs in here (the i3bar click parser); until
    // it does, nothing is read and start() says so by returning false.
    bool start(RefreshRequests &requests);
    void stop();

  private:
    RefreshRequests *requests_ = nullptr;
};
