// The bridge: for each configured TNC, the simulated TNC-2 behind its RFC
// 2217 port and its link layer on TCP, with the login guard, the password
// file, the partner table and the worker thread they share, all served by
// one poll loop in one thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/login_guard.h"
#include "net/net_link.h"
#include "net/partner_table.h"
#include "net/password_file.h"
#include "net/worker.h"
#include "sim/comport_server.h"
#include "sim/host_lines.h"
#include "sim/tnc.h"

namespace sola::net {

// One TNC the bridge presents: its callsign, its RFC 2217 port and where it
// takes callers.
struct NetTnc {
    std::string call;
    int port = 0;  // RFC 2217, on 127.0.0.1; 0 picks a free one
    std::string listen_address = "127.0.0.1";
    int listen_port = -1;         // -1: calls out only
    bool replace_client = false;  // a new RFC 2217 client takes the TNC from the old one
};

class Bridge {
  public:
    // `log` gets one line per login, failure, block and call; `host_log`,
    // when set, one per line the TNC took from or gave to its host.
    Bridge(const std::vector<NetTnc>& tncs, std::optional<std::string> users,
           std::optional<PartnerTable> partners, std::function<void(const std::string&)> log,
           std::function<void(const std::string&)> host_log);
    // "tnc CALL PORT ADDRESS:PORT" for each TNC ("-" for no listening port).
    std::vector<std::string> listening() const;
    void step(Ms max_wait);

  private:
    // Its members go in reverse order: the TNC leaves its link layer before
    // the link layer goes.
    struct Slot {
        NetTnc setting;
        std::unique_ptr<NetLink> link;
        std::unique_ptr<sim::Tnc> tnc;
        std::unique_ptr<sim::ComPortServer> server;
        sim::HostLines host_lines;
    };
    void service(Ms now);

    std::function<void(const std::string&)> host_log_;
    LoginGuard guard_;
    Worker worker_;
    std::unique_ptr<PasswordFile> users_;
    std::optional<PartnerTable> partners_;
    std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace sola::net
