#include "click_input.h"

bool ClickInput::start(RefreshRequests &requests) {
    requests_ = &requests;
    return false; // no reader of click events yet
}

void ClickInput::stop() { requests_ = nullptr; }
