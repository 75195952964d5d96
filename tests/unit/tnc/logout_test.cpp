// The end of a session as the TNC sees it for each kind of port, and the
// mail beacon that every logout of a TNC port renews.
#include "server/tnc/logout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "common/soladef.h"
#include "platform/console/screen_model.h"
#include "server/messages/index_state.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/mail_beacon.h"
#include "tnc/port_harness.h"

namespace sola {
namespace {

using testing::PortHarness;

const std::string BEACON = "BT <QA9BBS SOLA> Mail For:\x16\r none\r";

struct LogoutCase {
    const char* name;
    int kind;
    bool carrier;
    std::string sent;
};

TEST(Logout, WhatEachKindOfPortSends) {
    const LogoutCase cases[] = {
        {"escape, D, then the beacon", 1, true,
         "\x03\x03\x03\x03"
         "D\r\x03" +
             BEACON},
        {"with the link already down only the beacon", 1, false, "\x03" + BEACON},
        // The escape still sees the link while CONN is set; "D" would not.
        {"kind 2 gets no D", 2, true, "\x03\x03\x03\x03" + BEACON},
        {"kind 4 without Ctrl-C before commands", 4, true,
         "\x03\x03\x03"
         "D\r" +
             BEACON},
        {"a direct line hears the report from the server", 255, true, "*** DISCONNECTED\r"},
        {"a direct line without carrier hears nothing", 255, false, ""},
    };
    for (const LogoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        PortHarness h;
        BBS_CALL = "QA9BBS";
        KINDOFTNC[1] = static_cast<std::uint8_t>(c.kind);
        h.tnc().set_dcd(c.carrier);
        CONN[1] = true;
        CONCALL[1] = "QA1ABC";
        FWDRECV[1] = true;
        TNCMODE[1] = false;  // transparent, as during a session
        h.reply("\x03\x03\x03", "\r\ncmd:");
        h.on_sent("D\r", [&h] {
            h.tnc().inject("D\r\n*** DISCONNECTED\r\ncmd:");
            h.tnc().set_dcd(false);
        });
        h.run([] { LOGOUT(); });
        EXPECT_EQ(h.sent, c.sent);
        EXPECT_FALSE(CONN[1]);
        EXPECT_EQ(CONCALL[1].str(), "");
        EXPECT_FALSE(FWDRECV[1]);
    }
}

// The next caller may connect the moment the old link is gone. The code
// that ran the session must not take that link for its own (a second
// LOGOUT would end it), and its report, read while the beacon goes out,
// is kept for the port task.
TEST(Logout, ALinkAfterTheLogoutIsTheNextCallers) {
    PortHarness h;
    BBS_CALL = "QA9BBS";
    h.tnc().set_dcd(true);
    CONN[1] = true;
    TNCMODE[1] = false;
    TRANSSENT[1] = true;
    h.reply("\x03\x03\x03", "\r\ncmd:");
    h.on_sent("D\r", [&h] { h.tnc().inject("cmd:\r\n*** DISCONNECTED\r\n"); });
    h.reply("\x03", "cmd:\r\n*** CONNECTED to QA1DEF\r\n");  // before the beacon
    bool link_seen = true;
    h.run([&] {
        LOGOUT();
        link_seen = LINKON();
        LOGOUT();
    });
    EXPECT_FALSE(link_seen);
    EXPECT_EQ(h.sent,
              "\x03\x03\x03\x03"
              "D\r\x03\x03" +
                  BEACON + "\x03" + BEACON)
        << "one D, for the old link";
    CN = 1;
    EXPECT_EQ(TAKEKEPTCONNECT(), "*** CONNECTED to QA1DEF");
}

TEST(Logout, ConsoleOnlyClearsTheSession) {
    PortHarness h;
    CRTF = 0;
    SHOWBANK(0);
    CLRSCR();
    CONN[0] = true;
    CONCALL[0] = "QA9BBS";
    h.run([] {
        CN = 0;  // LOGOUT acts for the running task; here the console's
        LOGOUT();
        CN = 1;
    });
    EXPECT_EQ(h.sent, "");
    EXPECT_FALSE(CONN[0]);
    EXPECT_EQ(CONCALL[0].str(), "");
    EXPECT_EQ(console_model().row_bytes(0, 1, 1, 18), "*** Logout port[0]");
}

DIRNODE node(char board, const char* to, const char* tobbs, bool read = false, bool killed = false,
             bool in_use = true) {
    DIRNODE n;
    n.FBOARD = board;
    n.FTO = to;
    n.FTOBBS = tobbs;
    n.FREAD = read;
    n.FKILL = killed;
    n.FUSE = in_use;
    return n;
}

TEST(MailForList, UnreadPrivateMailForLocalStations) {
    BBS_CALL = "QA9BBS";
    const struct {
        const char* name;
        std::vector<DIRNODE> index;
        const char* list;
    } cases[] = {
        {"nobody", {}, " none"},
        {"each callsign once, in index order",
         {node('P', "QA1ABC", "QA9BBS"), node('P', "QA2XYZ", "QA9BBS"),
          node('P', "QA1ABC", "QA9BBS")},
         " QA1ABC QA2XYZ"},
        {"a callsign inside a longer one still counts",
         {node('P', "QA1ABC", "QA9BBS"), node('P', "QA1AB", "QA9BBS")},
         " QA1ABC QA1AB"},
        {"left out: read, killed, free, elsewhere, sysop, white pages, bulletins",
         {node('P', "QA3AAA", "QA9BBS", true), node('P', "QA3BBB", "QA9BBS", false, true),
          node('P', "QA3CCC", "QA9BBS", false, false, false), node('P', "QA3DDD", "QB8OTH"),
          node('P', "SYSOP", "QA9BBS"), node('P', "WP", "QA9BBS"), node('B', "ALL", "QA9BBS")},
         " none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MSGINDEX.assign(c.index.begin(), c.index.end());
        EXPECT_EQ(MAILFORLIST(), c.list);
    }
    MSGINDEX.clear();
}

}  // namespace
}  // namespace sola
