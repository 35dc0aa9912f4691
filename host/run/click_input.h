// Where i3bar's click events come in. i3bar writes them to infohost's
// standard input (the header asks for them); a click on an instance's
// block asks that instance again, through RefreshRequests::refreshInstance
// with the block's "instance" (the config section); a right click on an
// instance with a template-alt switches its short text instead. The run loop starts
// this with --format i3bar only: no other bar writes to standard input,
// and infohost must not read a terminal's. Reading the stream also keeps
// i3bar from waiting on a full pipe.
#pragma once

#include <set>
#include <string>

#include "i3bar_clicks.h"
#include "refresh.h"
#include "view_board.h"

class ClickInput {
  public:
    // False when the reader cannot start (then no click is heard).
    // toggled: the instances that have a template-alt.
    bool start(RefreshRequests &requests, ViewBoard &board, std::set<std::string> toggled);
    void stop();

  private:
    ClickReader reader_;
};
