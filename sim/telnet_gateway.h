// Telnet gateways: another BBS that is reached over its telnet port put on
// the simulated air as a station of its callsign. Dialling out, a TNC's
// connect to the station opens a telnet connection, answers the BBS's
// login prompts with a callsign and password, and from then on carries the
// BBS's lines (CR LF becomes CR). Dialling in, a listening port: the BBS
// calling out over TCP to it makes its station call a TNC.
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
    // A listening port (0: a free one) whose callers make station `call`
    // (the same as the one dialled out to, if any) call `tnc`; the port.
    int dial_in(const std::string& call, const std::string& tnc, int port);

    // Every descriptor to poll and whether it wants to write.
    std::vector<std::pair<int, bool>> fds() const;
    void ready(int fd, bool readable, bool writable, Ms now);
    // Flushes output and lets ended connections go.
    void service(Ms now);

  private:
    class Bbs;
    struct DialIn;
    Bbs& bbs(const std::string& call);
    Radio& radio_;
    std::vector<std::unique_ptr<Bbs>> stations_;
    std::vector<std::unique_ptr<DialIn>> ins_;
};

}  // namespace sola::sim
