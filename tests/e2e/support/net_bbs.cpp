// The tncnet fixture's start.
#include "support/net_bbs.h"

#include <gtest/gtest.h>

#include "sim/escaped_text.h"

namespace sola::e2e {

namespace {

// Sets up a BBS whose first port goes through a tncnet bridge and, with more than one port, a
// second through a TNC simulator. The password file is made by running tncnet itself, because the
// bridge is started with its path. The struct's member order sets the order of construction, so
// files, simulator and bridge exist before the BBS options take their devices.
std::string password_file(const TempDir& dir) {
    const std::string path = dir / "users";
    ProcessOptions o;
    o.program = program_path("tncnet");
    o.args = {"passwd", "qa1abc", path};
    Process p(o);
    p.write_stdin("secret\nsecret\n");
    p.close_stdin();
    if (p.wait(20000) != 0) throw std::runtime_error("tncnet passwd failed: " + p.err());
    return path;
}

std::vector<std::string> bridge_args(const TempDir& dir, std::vector<std::string> more) {
    std::vector<std::string> args = {"--users",    password_file(dir), "--log-host", "--tnc",
                                     "QA9BBS-1:0", "--listen",         "0"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

NetBbs::NetBbs(int ports, int faster, std::vector<std::string> more)
    : sim(ports > 1
              ? std::make_unique<TncSim>(TncSim::Options{.tncs = {"QA9BBS-2"}, .faster = faster})
              : nullptr),
      bridge("tncnet", bridge_args(files, std::move(more)), faster),
      bbs([&] {
          BbsOptions o;
          o.ports = ports;
          o.faster = faster;
          o.shared_sim = sim.get();
          o.devices = {bridge.device("QA9BBS-1")};
          if (sim) o.devices.push_back(sim->device("QA9BBS-2"));
          // Port 1 is looked up in the bridge's log; another port is asked of the simulator, which
          // exists only with more than one port. The simulator's limit is multiplied by faster, so
          // 500 ms at faster 10 is sent as 5000.
          o.tnc_wait = [this, faster](int port, std::string_view text, int ms) {
              if (port == 1) return bridge.wait_log(sola::sim::escape_bytes(text), ms);
              const std::string answer =
                  sim->control("WAITBBS QA9BBS-2 " + std::to_string(ms * faster) + " " +
                               sola::sim::escape_bytes(text));
              return answer.rfind("OK", 0) == 0;
          };
          return o;
      }()) {
    bbs.start();
}

int NetBbs::listen_port() const {
    const std::string w = bridge.where("QA9BBS-1");
    return std::stoi(w.substr(w.rfind(':') + 1));
}

}  // namespace sola::e2e
