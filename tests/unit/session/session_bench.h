// The installation of the message tests, made the help directory too, with
// port 1 on an in-memory channel whose carrier is on and a caller logged
// in; and USER.DAT records laid out byte by byte.
#pragma once

#include <string>

#include "common/soladef.h"
#include "messages/installation.h"
#include "server/session/users.h"
#include "tnc/port_harness.h"

namespace sola::testing {

// One 85-byte USER.DAT record laid out by hand.
struct RawUser {
    std::string call = "QA1ABC";
    std::string last = "2612011200";
    int port = 1;
    char board = 'B';
    bool normal = true;
    std::string homebbs;
    std::string qth;
    std::string name;
    std::string zip;
    std::string first = "2611010800";
};

inline std::string rawuser(const RawUser& u) {
    std::string rec(85, '\0');
    putstr(rec, 0, u.call);
    putstr(rec, 7, u.homebbs);
    putstr(rec, 14, u.qth);
    putstr(rec, 35, u.name);
    putstr(rec, 52, u.zip);
    rec[59] = static_cast<char>(u.port & 0xFF);
    rec[60] = static_cast<char>(u.port >> 8);
    putstr(rec, 61, u.first);
    putstr(rec, 72, u.last);
    rec[83] = u.board;
    rec[84] = u.normal ? 1 : 0;
    return rec;
}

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
