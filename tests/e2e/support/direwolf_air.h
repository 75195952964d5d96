// Real software modems for end-to-end tests: Direwolf instances linked by
// our audio relay instead of sound cards, the TNC-2 bridge on one of them,
// and stations that use a modem's AGW interface directly, as its own
// applications do. Everything runs on a clock `faster` times as fast.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agw/agw_frame.h"
#include "support/process.h"

namespace sola::e2e {

// Whether Direwolf is installed; tests that need it skip without it.
bool direwolf_installed();

class DirewolfAir {
  public:
    struct Options {
        // One modem per name (its MYCALL); a name ending in "*" is a
        // digipeater for connected mode.
        std::vector<std::string> modems;
        int faster = 20;
    };
    explicit DirewolfAir(Options options);
    ~DirewolfAir();

    int agw_port(std::size_t modem) const { return agw_ports_.at(modem); }
    int faster() const { return faster_; }
    // A modem's log, for failure messages.
    std::string log(std::size_t modem);
    // Stops a modem (SIGTERM) and starts it again with the same settings.
    void restart(std::size_t modem);

  private:
    void wait_ready(std::size_t modem);
    std::string log_path(std::size_t modem) const;

    int faster_;
    TempDir dir_;
    std::unique_ptr<Process> relay_;
    std::vector<ProcessOptions> modem_options_;
    std::vector<std::unique_ptr<Process>> modems_;
    std::vector<int> agw_ports_;
};

// tncagw with one TNC per call on one modem, logging frames and host lines.
class TncBridge {
  public:
    TncBridge(int agw_port, const std::vector<std::string>& calls, int faster);
    // Another bridge program that prints "tnc CALL PORT WHERE" lines and
    // "ready" and logs host lines on standard output (tncnet --log-host).
    TncBridge(const std::string& program, std::vector<std::string> args, int faster);
    ~TncBridge();
    std::string device(std::string_view call) const;
    int port(std::string_view call) const;
    // The third word of the TNC's line: the modem, or the listening address.
    std::string where(std::string_view call) const;
    const std::string& program() const { return program_; }
    pid_t pid() const { return process_->pid(); }
    // Waits until the log holds text after what earlier waits took.
    bool wait_log(std::string_view text, int timeout_ms);
    std::string log() const;

  private:
    TempDir dir_;
    std::string log_path_;
    std::unique_ptr<Process> process_;
    struct Tnc {
        std::string call;
        int port = 0;
        std::string where;
    };
    std::string program_;
    std::vector<Tnc> tncs_;
    std::size_t waited_ = 0;
};

// An application on a modem's AGW interface: a station that calls, sends
// and receives, and hears unconnected frames.
class AgwStation {
  public:
    AgwStation(int agw_port, std::string call);
    ~AgwStation();
    AgwStation(const AgwStation&) = delete;
    AgwStation& operator=(const AgwStation&) = delete;

    // Registers the call, so that the modem takes calls to it.
    void accept_calls();
    // Waits for a station's call to be taken; its call, empty on time-out.
    std::string wait_called(int timeout_ms);
    // Calls; the modem's answer: the 'C' or 'd' notice text, empty on time-out.
    std::string connect(const std::string& to, int timeout_ms,
                        const std::vector<std::string>& via = {});
    void send(std::string_view bytes);
    void disconnect();
    // Waits until the data received holds text at or after `from`.
    bool wait_for(std::string_view text, int timeout_ms, std::size_t from = 0);
    // Waits until the link has ended; the notice's text.
    std::string wait_disconnected(int timeout_ms);
    // The data received on the link so far.
    const std::string& received() const { return received_; }
    // Raw frames heard (after monitoring is on), as AX.25 frames without FCS.
    void hear_raw_frames();
    bool wait_heard(std::string_view text, int timeout_ms);

  private:
    bool pump(int timeout_ms);
    // The first connect or disconnect notice that match takes, waited for;
    // the notices so far are spent with it. Nothing on time-out.
    std::optional<agw::Frame> wait_notice(const std::function<bool(const agw::Frame&)>& match,
                                          int timeout_ms);
    void put(const agw::Frame& f);

    int fd_ = -1;
    std::string call_;
    std::string remote_;
    agw::FrameReader reader_;
    std::vector<agw::Frame> notices_;
    std::string received_;
    std::string heard_;
};

}  // namespace sola::e2e
