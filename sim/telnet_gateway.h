// Telnet gateways: another BBS that is reached over its telnet port put on
// the simulated air. A dial-out gateway is a station on the air; a TNC's
// connect to it opens a telnet connection, answers the BBS's login
// prompts with a callsign and password, and from then on carries the
// BBS's lines (CR LF becomes CR). A dial-in gateway is a listening port;
// whoever connects there (the other BBS calling out over TCP) becomes a
// station of the given callsign calling a TNC.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/clock.h"
#include "sim/net.h"
#include "sim/radio.h"

namespace sola::sim {

class TelnetGateway {
  public:
    explicit TelnetGateway(Radio& radio);
    ~TelnetGateway();
    TelnetGateway(const TelnetGateway&) = delete;
    TelnetGateway& operator=(const TelnetGateway&) = delete;

    struct Login {
        std::string call;  // answered to the callsign prompt
        std::string password;
    };
    // Station `call` on the air, reaching the telnet port 127.0.0.1:port.
    void dial_out(const std::string& call, int port, Login login);
    // A listening port (0: a free one) whose callers become station `call`
    // calling `tnc`; the port.
    int dial_in(const std::string& call, const std::string& tnc, int port);

    // Every descriptor to poll and whether it wants to write.
    std::vector<std::pair<int, bool>> fds() const;
    void ready(int fd, bool readable, bool writable, Ms now);
    // Flushes output and lets ended connections go.
    void service(Ms now);

  private:
    class DialOut;
    struct DialIn;
    struct Caller;
    Radio& radio_;
    std::vector<std::unique_ptr<DialOut>> outs_;
    std::vector<std::unique_ptr<DialIn>> ins_;
};

}  // namespace sola::sim
