// A BBS whose port 1 is behind tncnet, for the end-to-end tests and
// benchmarks: the password file with QA1ABC's password "secret" made by
// `tncnet passwd`, the bridge with its listening port, and the server;
// with two ports, port 2 is behind tncsim as on the air.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/direwolf_air.h"

namespace sola::e2e {

struct NetBbs {
    // More tncnet arguments may follow the fixture's own (--partners ...).
    explicit NetBbs(int ports = 1, int faster = 1, std::vector<std::string> bridge_args = {});
    int listen_port() const;
    TempDir files;
    std::unique_ptr<TncSim> sim;  // port 2's TNC, with two ports
    TncBridge bridge;
    BbsFixture bbs;
};

}  // namespace sola::e2e
