// A "TNC" that never pauses: a loopback listener whose every connection is
// sent bytes as fast as the socket takes them, for the tests and benchmarks
// of a port whose device floods the server. Also the server's resident
// memory, read from /proc.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace sola::e2e {

class FloodPeer {
  public:
    FloodPeer();
    ~FloodPeer();
    FloodPeer(const FloodPeer&) = delete;
    FloodPeer& operator=(const FloodPeer&) = delete;

    int port() const { return port_; }
    // Bytes the peer has handed to its connections so far.
    std::uint64_t sent() const { return sent_.load(); }

  private:
    void run();

    int listen_fd_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::thread thread_;
};

// VmRSS of a process in KiB; 0 when it cannot be read.
long resident_kib(pid_t pid);

// The environment entry that keeps AddressSanitizer's store of freed memory
// (up to 256 MiB, kept aside to catch its later use) small in a program
// whose own memory a test measures; our ASAN_OPTIONS are kept.
std::string small_asan_quarantine();

}  // namespace sola::e2e
