// The caller port: a loopback TCP port where a person (nc, telnet) or a test
// calls in as a station. It asks for the caller's callsign and for the TNC
// to connect to (optionally with a VIA path), then carries the caller's
// lines on the air with CR line ends, and shows what comes back with CR LF.
// With the UTF-8 option the caller types and reads UTF-8 while the air
// carries Shift-JIS.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/clock.h"
#include "sim/net.h"
#include "sim/radio.h"
#include "sim/station.h"

namespace sola::sim {

class CallerPort {
  public:
    // tnc_calls lists the simulated TNCs, for the prompt and the default.
    CallerPort(Radio& radio, int port, bool utf8,
               std::function<std::vector<std::string>()> tnc_calls);
    ~CallerPort();

    int port() const { return listener_.port(); }
    int listen_fd() const { return listener_.fd(); }

    void accept_caller();
    // The descriptors of the callers, whether each is to be read (not
    // while it has a large backlog with us) and whether it wants to write.
    struct Watch {
        int fd;
        bool in, out;
    };
    std::vector<Watch> fds() const;
    void readable(int fd, Ms now);
    void writable(int fd);
    // Flushes output and removes callers that are gone.
    void service();

  private:
    struct Session;
    void line(Session& s, std::string text, Ms now);
    void event(Session& s, Station::Event e, std::string_view data);
    void ask_target(Session& s);

    Radio& radio_;
    Listener listener_;
    bool utf8_;
    std::function<std::vector<std::string>()> tnc_calls_;
    std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace sola::sim
