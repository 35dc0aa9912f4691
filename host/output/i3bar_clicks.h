// i3bar's click events: with "click_events" in the header, i3bar (and
// swaybar) writes to the status program's standard input an endless JSON
// array of objects, one per click: "name", "instance", "button" (1 left,
// 2 middle, 3 right, 4 and 5 the wheel), the position and the modifiers.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

struct ClickEvent {
    std::string name;     // the block's "name"
    std::string instance; // the block's "instance"
    int button = 0;
};

// Splits the stream into its objects as bytes arrive, in pieces of any
// size. An object that is not JSON, or has no string "instance" or no
// integer "button", is skipped; so is one longer than kMaxObject bytes.
// i3bar sends one object per line, so a line feed ends whatever object is
// open: after junk (an unclosed brace or quote) the next line is read anew.
class ClickStreamParser {
  public:
    static constexpr std::size_t kMaxObject = 64 * 1024; // bytes; i3bar's are about 200

    // Calls onClick for every complete click in bytes, in order.
    void feed(std::string_view bytes, const std::function<void(const ClickEvent &)> &onClick);

  private:
    void finishObject(const std::function<void(const ClickEvent &)> &onClick);

    std::string object_; // the object being read, from its '{'
    int depth_ = 0;      // of braces and brackets inside it; 0: between objects
    bool inString_ = false;
    bool escaped_ = false;
    bool oversized_ = false;
};

// Reads the click stream from a descriptor on a thread of its own and
// calls back for each click on one of infohost's blocks (name "infohost")
// with the block's instance and the button. The callback runs on the
// reader's thread. The reader ends at the end of the input, on an error,
// or on stop().
class ClickReader {
  public:
    using Callback = std::function<void(const std::string &instance, int button)>;

    ClickReader() = default;
    ~ClickReader(); // stop()
    ClickReader(const ClickReader &) = delete;
    ClickReader &operator=(const ClickReader &) = delete;

    // False when the thread cannot start (the descriptor is not read then).
    bool start(int fd, Callback callback);
    // Ends the reading and waits for the thread; the descriptor stays open.
    void stop();

  private:
    void run(int fd, Callback callback);

    int wake_[2] = {-1, -1}; // a pipe: stop() writes, the thread wakes
    std::thread thread_;
};
