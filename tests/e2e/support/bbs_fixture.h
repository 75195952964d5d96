// A running BBS for end-to-end tests: a temporary installation (CONFIG.BBS
// whose DEVICE lines reach tncsim's simulated TNCs, the seed SOLA.DIR and
// SOLA.NUM from solsetup, USER.DAT made by a first start), then tncsim and
// `sola --headless` running in it, and callers that call in at tncsim's
// caller port as a person would.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/tncsim_client.h"

namespace sola::e2e {

// The BBS callsign of every fixture; TNC n is the station "QA9BBS-n".
inline constexpr const char* FIXTURE_BBS = "QA9BBS";

struct BbsOptions {
    int ports = 1;   // radio ports, each with a simulated TNC
    int faster = 1;  // >1: sola and tncsim on a clock this many times faster
    // The moment sola's clock starts at ("2026-12-20 12:00:00") for a test
    // whose stamps must come before or after the server's own; empty: the
    // suite's clock.
    std::string date;
    std::vector<std::string> config;  // more CONFIG.BBS lines ("TIMEOUT 1", "GCALL1 QA1ABC ")
    // The BBS callsign; TNC n is the station call + "-n".
    std::string call = FIXTURE_BBS;
    // Several BBSs on one air: a tncsim that already simulates this BBS's
    // TNCs (see network_tncs), used instead of one of its own.
    TncSim* shared_sim = nullptr;
    // TNCs that are not tncsim's (the TNC-2 bridge on a software modem): the
    // DEVICE value of each port, and how to wait until port n's TNC has
    // received a text from the server.
    std::vector<std::string> devices;
    std::function<bool(int port, std::string_view text, int timeout_ms)> tnc_wait;
    // More environment for the running server ("NAME=value").
    std::vector<std::string> server_env;
};

// The TNC names of BBSs sharing one tncsim: each call with ports TNCs.
std::vector<std::string> network_tncs(const std::vector<std::string>& calls, int ports = 1);

class BbsFixture {
  public:
    explicit BbsFixture(BbsOptions options = {});
    ~BbsFixture();
    BbsFixture(const BbsFixture&) = delete;
    BbsFixture& operator=(const BbsFixture&) = delete;

    // The installation. Until start(), tests may add files to it (tnc/*.tnc,
    // hlp/SOLA.INF); once prepare() has run, they may change its data files.
    const TempDir& dir() const { return dir_; }
    // Starts tncsim, writes CONFIG.BBS (tnc/start.tnc: "ECHO OFF"), runs
    // solsetup and the first start that creates USER.DAT. start() calls it
    // when a test has not.
    void prepare();
    // Starts the server and waits until every port has sent its TNC "CONOK ON".
    void start();
    // Starts the server without waiting for its ports.
    void launch();
    // Ends the server with SIGTERM; its exit code.
    int stop();

    // A station calling port n's TNC; fails the test when no connect comes.
    std::unique_ptr<Caller> call(std::string_view callsign, int port = 1);
    // The caller's station sends bytes as they are (no line end added).
    void send_raw(std::string_view callsign, std::string_view bytes);

    std::string tnc_call(int port) const;
    // Every byte port n's TNC has received from the server.
    std::string tnc_received(int port);
    // Waits until port n's TNC has received text (after what earlier waits
    // took); true when it came in time.
    bool tnc_wait(int port, std::string_view text, int timeout_ms);
    // Waits until port n's TNC has the whole mail beacon of a logout, the
    // last command of a session's end: a caller coming before its end would
    // get the rest of it on the air. True when it came in time.
    bool logged_out(int port, int timeout_ms);
    std::string beacon(int port);
    // A control-port command of tncsim and its answer.
    std::string control(std::string_view line) { return sim().control(line); }

    Process& server() { return *server_; }

  private:
    TncSim& sim() { return options_.shared_sim ? *options_.shared_sim : *sim_; }
    bool prepared_ = false;
    BbsOptions options_;
    TempDir dir_;
    std::unique_ptr<TncSim> sim_;
    std::unique_ptr<Process> server_;
};

// Shift-JIS bytes of a UTF-8 text, as the air carries them.
std::string sjis(std::string_view utf8);

// How many times piece stands in text, overlapping ones counted.
std::size_t occurrences(const std::string& text, const std::string& piece);

}  // namespace sola::e2e
