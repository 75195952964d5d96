// The whole simulator: the air, the simulated TNCs each behind its RFC 2217
// port, the caller port, the stations the control port drives, and the one
// poll loop that serves them all in a single thread. Every wait is a
// deadline on the steady clock, so the loop sleeps until the nearest one.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/caller_port.h"
#include "sim/clock.h"
#include "sim/comport_server.h"
#include "sim/net.h"
#include "sim/radio.h"
#include "sim/station.h"
#include "sim/telnet_gateway.h"
#include "sim/tnc.h"

namespace sola::sim {

class Simulator {
  public:
    struct Options {
        std::vector<std::pair<std::string, int>> tncs;  // MYCALL and RFC 2217 port
        int caller_port = -1;                           // -1: none
        int control_port = -1;
        bool utf8 = false;
        Ms retry_ms = 4000;
        bool replace_client = false;  // a new RFC 2217 client takes a TNC from the old one
    };

    explicit Simulator(const Options& options);
    ~Simulator();

    // The ports listened on, one line each ("tnc CALL PORT", "caller PORT",
    // "control PORT").
    std::vector<std::string> listening() const;

    // One turn of the loop: serve what is due, wait at most max_wait for
    // input, serve it.
    void step(Ms max_wait);
    bool stopped() const { return stop_; }
    void stop() { stop_ = true; }

    // For the control port and in-process tests.
    struct TncSlot {
        std::unique_ptr<Tnc> tnc;
        std::unique_ptr<ComPortServer> server;
        std::size_t wait_from = 0;  // how far WAITBBS has consumed from_host
    };
    TncSlot* tnc(const std::string& call);
    TncSlot& add_tnc(const std::string& call, int port);
    Station* station(const std::string& call);
    Station& add_station(const std::string& call);
    Radio& radio() { return radio_; }
    TelnetGateway& gateway() { return gateway_; }
    // Answers one control line; an empty answer means it is deferred and
    // will come through `deliver`.
    std::string control_line(int client, const std::string& line, Ms now);

  private:
    struct ControlClient {
        ControlClient(int fd, int id_) : conn(fd), id(id_) {}
        Connection conn;
        int id;
        std::string input;
        bool waiting = false;   // an answer is deferred: later lines wait their turn
        bool ended = false;     // the client has sent all it will send
        bool overlong = false;  // the line under way went past the limit: dropped to its end
    };
    // A control command that answers when the simulation gets there.
    struct Wait {
        enum class Kind { Connect, Disconnect, Station, Bbs };
        int client = 0;
        Kind kind = Kind::Station;
        std::string name;
        std::string needle;
        Ms deadline = NEVER;
    };
    void service(Ms now);
    void check_waits(Ms now);
    Ms deadline() const;
    void answer(int client, const std::string& text);
    void take_lines(ControlClient& c, Ms now);
    Ms wait_deadline() const;

    Radio radio_;
    bool utf8_;
    bool replace_client_;
    bool stop_ = false;
    std::vector<std::unique_ptr<TncSlot>> tncs_;
    std::map<std::string, std::unique_ptr<Station>> stations_;
    std::unique_ptr<CallerPort> callers_;
    TelnetGateway gateway_{radio_};
    std::unique_ptr<Listener> control_;
    std::vector<std::unique_ptr<ControlClient>> clients_;
    std::vector<std::unique_ptr<Wait>> waits_;
    int next_client_ = 1;
};

// The control port's commands, for --help and the README.
extern const char* const CONTROL_HELP;

}  // namespace sola::sim
