// A long listing on a port: the heading before every 20 lines, and the
// expert mode's walk over all boards.
#include "server/messages/listing.h"

#include <gtest/gtest.h>

#include "installation.h"
#include "server/messages/list_line.h"
#include "server/messages/message_index.h"
#include "tnc/port_harness.h"

namespace sola {
namespace {

using testing::Installation;
using testing::PortHarness;

class Listing : public Installation {};

TEST_F(Listing, HeadingEveryTwentyLinesAcrossBoards) {
    PortHarness h;
    PATH_DAT = dir_ + "/";
    BBS_CALL = "QB1SOL";
    for (int n = 1; n <= 25; ++n) {
        DIRFILE r;
        r.MAILNUMBER = std::to_string(n);
        r.SETBOARD = n % 2 ? 'A' : 'B';
        r.TOCALL = "ALL";
        r.RDATE = "261219";
        r.RTIME = "1200";
        r.DUSE = true;
        WRITEDIR(r, r.MAILNUMBER.view());
    }
    h.tnc().set_dcd(true);
    CONN[1] = true;
    COMMODE[1] = EXPARTMODE;
    h.run([] { LISTMAIL(" 1 99"); });
    const std::string heading = std::string(LISTHEADING) + "\r";
    ASSERT_EQ(h.sent.find(heading), 0u);
    const std::size_t second = h.sent.find(heading, 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(h.sent.find(heading, second + 1), std::string::npos);
    // 20 lines between the headings, newest first: 25 down to 6, then 5.
    EXPECT_EQ(h.sent.substr(heading.size(), 5), "   25");
    EXPECT_EQ(h.sent.substr(second - 49, 7), "    6 B") << "a line is 48 columns and CR";
    EXPECT_EQ(h.sent.substr(second + heading.size(), 7), "    5 A");
}

}  // namespace
}  // namespace sola
