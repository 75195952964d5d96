// The test side of the TNC simulator: starts tncsim on free ports, talks to
// its control port one line at a time, and calls in at its caller port as a
// person would. End-to-end tests of the server use it to stand in for the
// TNCs and the stations on the air.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"

namespace sola::e2e {

// A TCP connection to a loopback port, read with time-outs.
class TcpLink {
  public:
    explicit TcpLink(int port);
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    void send(std::string_view bytes);
    // Reads until `text` has arrived (true) or timeout_ms passes (false);
    // everything read is kept in received().
    bool wait_for(std::string_view text, int timeout_ms);
    // Reads whatever arrives within ms.
    void read_for(int ms);
    // Reads until the peer closes (true) or timeout_ms passes.
    bool wait_closed(int timeout_ms);
    const std::string& received() const { return received_; }
    // Takes what has been received so far.
    std::string take();

  private:
    bool read_once(int timeout_ms);

    int fd_ = -1;
    bool closed_ = false;
    std::string received_;
};

class TncSim {
  public:
    struct Options {
        std::vector<std::string> tncs;  // MYCALLs; each gets a free port
        bool utf8 = false;
        int faster = 1;                 // run on a clock this many times faster (faketime)
        std::vector<std::string> args;  // more arguments for tncsim
        std::vector<std::string> env;   // more environment for tncsim ("NAME=value")
    };

    explicit TncSim(const Options& options);
    // Asks tncsim to end and waits for it, so that it closes its ports in
    // order before the next test starts.
    ~TncSim();
    TncSim(const TncSim&) = delete;
    TncSim& operator=(const TncSim&) = delete;

    int tnc_port(std::string_view call) const;
    // The DEVICE value of CONFIG.BBS that reaches the TNC.
    std::string device(std::string_view call) const;
    int caller_port() const { return caller_port_; }
    int control_port() const { return control_port_; }

    // One control command and its one-line answer (without the newline).
    // Threads that share the simulator take their turns.
    std::string control(std::string_view line);

    Process& process() { return *process_; }

  private:
    std::unique_ptr<Process> process_;
    std::vector<std::pair<std::string, int>> tnc_ports_;
    int caller_port_ = -1;
    int control_port_ = -1;
    std::unique_ptr<TcpLink> control_;
    std::mutex control_turn_;
};

// A person at the caller port.
class Caller {
  public:
    explicit Caller(int caller_port) : link_(caller_port) {}

    // Gives the callsign and the TNC (with an optional " VIA ..." path) and
    // waits for the connect; true when "*** CONNECTED" came.
    bool connect(std::string_view call, std::string_view target, int timeout_ms = 5000);
    void send_line(std::string_view text) { link_.send(std::string(text) + "\r\n"); }
    bool wait_for(std::string_view text, int timeout_ms = 5000) {
        return link_.wait_for(text, timeout_ms);
    }
    TcpLink& link() { return link_; }

  private:
    TcpLink link_;
};

}  // namespace sola::e2e
