// The bridge: for each configured TNC, the simulated TNC-2 behind its RFC
// 2217 port, its link layer on a modem's AGW interface, and the connection
// to that modem, all served by one poll loop in one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agw/agw_link.h"
#include "agw/modem_connection.h"
#include "sim/comport_server.h"
#include "sim/host_lines.h"
#include "sim/tnc.h"

namespace sola::agw {

// One TNC the bridge presents: its callsign, its RFC 2217 port and the modem behind it.
struct BridgedTnc {
    std::string call;
    int port = 0;  // RFC 2217, on 127.0.0.1; 0 picks a free one
    std::string agw_host = "127.0.0.1";
    int agw_port = 8000;
    std::uint8_t radio_port = 0;
    bool utf8 = false;            // the host is a person's UTF-8 terminal
    bool replace_client = false;  // a new RFC 2217 client takes the TNC from the old one
};

class Bridge {
  public:
    // `log` gets, when set, one line per AGW frame and one per line the TNC
    // took from or gave to its host; `notice`, when set, the lines a sysop
    // should see either way.
    Bridge(const std::vector<BridgedTnc>& tncs, std::function<void(const std::string&)> log,
           std::function<void(const std::string&)> notice = {});
    ~Bridge();

    // "tnc CALL PORT AGWHOST:AGWPORT" for each TNC.
    std::vector<std::string> listening() const;
    void step(Ms max_wait);
    // Ends every link and waits, at most max_wait, until the modems have
    // taken the requests, so that no far station is left believing it is
    // linked.
    void shut_down(Ms max_wait);

  private:
    struct Slot {
        BridgedTnc setting;
        std::unique_ptr<AgwLink> link;
        std::unique_ptr<sim::Tnc> tnc;
        std::unique_ptr<sim::ComPortServer> server;
        std::unique_ptr<ModemConnection> modem;
        sim::HostLines host_lines;
    };
    void service(Ms now);
    Ms deadline() const;

    std::function<void(const std::string&)> log_;
    std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace sola::agw
