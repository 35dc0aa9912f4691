/*
 * Turns clicks read from standard input into a view toggle or a refresh request.
 */
#include "click_input.h"

#include <unistd.h>

namespace {

constexpr int kRightButton = 3;

} // namespace

bool ClickInput::start(RefreshRequests &requests, ViewBoard &board, std::set<std::string> toggled) {
    // requests and board are captured by reference and must outlive the reading; toggled is
    // copied.
    return reader_.start(STDIN_FILENO, [&requests, &board, toggled](const std::string &instance, int button) {
        if (button == kRightButton && toggled.count(instance) != 0)
            board.toggle(instance);
        else
            requests.refreshInstance(instance); // an unknown name is ignored
    });
}

void ClickInput::stop() { reader_.stop(); }
