// A loopback HTTP server for the benchmarks: one blocking thread per
// connection, so the server is never what limits a client's throughput.
// Paths: "/body" answers 200 with the whole body, "/silent" accepts and
// never answers, "/idle" sends a head and a little body, then nothing.
// The destructor ends every connection at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class BenchServer {
  public:
    explicit BenchServer(std::string body);
    ~BenchServer();
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    bool listening() const { return listener_ >= 0; }
    std::string url(const char *path) const;

  private:
    void acceptLoop();
    void serve(int fd);

    std::string body_;
    std::string head_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1}; // readable once the server stops
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<int> open_; // connections still served
};

} // namespace bench
