// The installation of the message tests, made the help directory too, with
// port 1 on an in-memory channel whose carrier is on and a caller logged
// in.
#pragma once

#include <string>

#include "common/soladef.h"
#include "messages/installation.h"
#include "server/session/users.h"
#include "support/raw_user.h"
#include "tnc/port_harness.h"

namespace sola::testing {

class SessionBench : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        PATH_HLP = dir_ + "/";
        FIRSTUSER.clear();
        // The port as the harness set it up, before the installation's reset.
        TNCCONNECTED[1] = true;
        CN = 1;
        CRTF = 0;
        CONN[1] = true;
        CONCALL[1] = "QA1ABC";
        port_.tnc().set_dcd(true);
    }
    void TearDown() override {
        FIRSTUSER.clear();
        Installation::TearDown();
    }

    // What the port has sent since the last call.
    std::string sent() { return port_.tnc().take_sent(); }

    PortHarness port_;
};

}  // namespace sola::testing
