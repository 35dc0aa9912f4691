/*
 * Reads click events on a background thread and hands those meant for this program to a callback.
 * The thread waits on the input and on a wake pipe together; bytes it reads go to the parser,
 * which collects one object at a time and reports it once its braces balance. Stopping writes to
 * the pipe, joins the thread and only then closes the pipe. The input descriptor belongs to the
 * caller and is not closed here.
 */
#include "i3bar_clicks.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

// The state lives in the members, so an object may be split between calls at any byte, even inside
// an escape.
void ClickStreamParser::feed(std::string_view bytes, const std::function<void(const ClickEvent &)> &onClick) {
    for (char c : bytes) {
        if (c == '\n') {
            // i3bar writes one object per line: an object still open at a
            // line's end is junk, and the next line starts afresh.
            depth_ = 0;
            object_.clear();
            continue;
        }
        if (depth_ == 0) {
            // Between objects: the array's '[', commas and blanks are skipped.
            if (c != '{')
                continue;
            // The string flags are reset here because a line feed clears only the depth and the
            // text; an unclosed quote would otherwise carry over into this object.
            object_.assign(1, c);
            depth_ = 1;
            inString_ = escaped_ = oversized_ = false;
            continue;
        }
        if (!oversized_) {
            if (object_.size() < kMaxObject) {
                object_ += c;
            } else {
                oversized_ = true; // skipped, but still followed to its end
                object_.clear();
            }
        }
        if (inString_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                inString_ = false;
        } else if (c == '"') {
            inString_ = true;
        } else if (c == '{' || c == '[') {
            // Braces and brackets share one counter: {"m":[1]} goes 1, 2, 1, 0. Mismatched pairs
            // are left for the JSON parser to reject.
            ++depth_;
        } else if (c == '}' || c == ']') {
            if (--depth_ == 0)
                finishObject(onClick);
        }
    }
}

void ClickStreamParser::finishObject(const std::function<void(const ClickEvent &)> &onClick) {
    if (oversized_)
        return;
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // is dropped below.
    nlohmann::json object = nlohmann::json::parse(object_, nullptr, false);
    object_.clear();
    if (!object.is_object())
        return;
    auto instance = object.find("instance");
    auto button = object.find("button");
    if (instance == object.end() || !instance->is_string() || button == object.end() ||
        !button->is_number_integer())
        return;
    ClickEvent event;
    auto name = object.find("name");
    if (name != object.end() && name->is_string())
        event.name = name->get<std::string>();
    event.instance = instance->get<std::string>();
    event.button = button->get<int>();
    onClick(event);
}

ClickReader::~ClickReader() { stop(); }

bool ClickReader::start(int fd, Callback callback) {
    // A thread that ended by itself stays joinable, so stop() has to come before another start().
    // Testing that first also keeps the pipe in use from being overwritten.
    if (thread_.joinable() || pipe2(wake_, O_CLOEXEC) != 0)
        return false;
    try {
        thread_ = std::thread(&ClickReader::run, this, fd, std::move(callback));
    } catch (const std::system_error &) {
        close(wake_[0]);
        close(wake_[1]);
        wake_[0] = wake_[1] = -1;
        return false;
    }
    return true;
}

// Must not be called from the callback: that runs on the reader's thread, which cannot join
// itself.
void ClickReader::stop() {
    if (!thread_.joinable())
        return;
    char byte = 0;
    while (write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(wake_[0]);
    close(wake_[1]);
    wake_[0] = wake_[1] = -1;
}

void ClickReader::run(int fd, Callback callback) {
    ClickStreamParser parser;
    auto onClick = [&](const ClickEvent &event) {
        if (event.name == "infohost")
            callback(event.instance, event.button);
    };
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the input, so a stop takes precedence over clicks still waiting to be
        // read.
        if (fds[1].revents != 0)
            return; // stop()
        // Any event counts, not just POLLIN: a hang-up without data must reach read() to be seen
        // as the end.
        if (fds[0].revents == 0)
            continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the end of the input, or an error
        parser.feed(std::string_view(buffer, static_cast<std::size_t>(n)), onClick);
    }
}
