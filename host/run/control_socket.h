// How "infohost toggle NAME" reaches a running infohost: a Unix socket
// named "control" in its private folder (mode 0700), served by a thread of
// its own. A connection from another user is closed unanswered (its peer's
// credentials, SO_PEERCRED), although the folder keeps them out already.
// One request a connection: "toggle NAME\n", answered "toggled\n" or
// "unknown\n" (no instance of that name here).
#pragma once

#include <string>
#include <thread>

#include "view_board.h"

constexpr char kControlSocketName[] = "control";
constexpr std::size_t kControlLineSize = 512; // bytes of a request, the line feed included

class ControlSocket {
  public:
    ControlSocket() = default;
    ~ControlSocket() { stop(); }
    ControlSocket(const ControlSocket &) = delete;
    ControlSocket &operator=(const ControlSocket &) = delete;

    // Listens at folder/control. False with the reason.
    bool start(const std::string &folder, ViewBoard &board, std::string *error);
    // Ends the thread and removes the socket's name.
    void stop();

  private:
    void run();
    void serve(int connection);

    std::string path_;
    ViewBoard *board_ = nullptr;
    int listenFd_ = -1;
    int stopFd_ = -1;
    std::thread thread_;
};

// The reply of the infohost listening at path to "toggle NAME": true when
// it answered "toggled". Waits at most a second.
bool SendToggle(const std::string &path, const std::string &name);
