#include "click_input.h"

#include <unistd.h>

bool ClickInput::start(RefreshRequests &requests) {
    return reader_.start(STDIN_FILENO, [&requests](const std::string &instance, int /*button*/) {
        requests.refreshInstance(instance); // an unknown name is ignored
    });
}

void ClickInput::stop() { reader_.stop(); }
