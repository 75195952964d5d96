// Writes the disk refuses, made to fail with a file-size limit on this
// process (the signal ignored, so the write reports EFBIG): each writer of
// the message store says so and leaves its file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <string>

#include "common/soladef.h"
#include "installation.h"
#include "server/forwarding/fwd_num.h"
#include "server/messages/bid_store.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/messages/message_text.h"
#include "server/session/users.h"
#include "server/tnc/line_protocol.h"
#include "tnc/port_harness.h"

namespace sola {
namespace {

using testing::rawrecord;

// No file may grow past bytes while it lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        signal_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{bytes, old_.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    sighandler_t signal_;
};

class WriteFailure : public testing::Installation {};

TEST_F(WriteFailure, EveryRecordFileStaysAsItWas) {
    const std::string dir = rawrecord({.number = "1"}) + rawrecord({.number = "2"});
    put("SOLA.DIR", dir);
    put("SOLA.NUM", "    3\r\n");
    put("FWD.BID", "261201 1_QB1SOL\r\n");
    const std::string partners = std::string(
        "\6QA1BBS\1"
        "7\0\0\0\0",
        13);
    put("FWD.NUM", partners);
    const std::string users(85, '\0');
    put("USER.DAT", users);
    FIRSTUSER.clear();
    LOADINDEX();
    DIRFILE r;
    r.MAILNUMBER = "3";
    r.DUSE = true;
    {
        FileSizeLimit limit(dir.size() + 100);  // not room for a third record
        EXPECT_FALSE(WRITEDIR(r, "3"));
        EXPECT_EQ(errno, EFBIG);
        EXPECT_EQ(GETSEEKNUMBER("3"), -1) << "the index learns of no record";
        r.MAILNUMBER = "2";
        EXPECT_TRUE(WRITEDIR(r, "2")) << "a record in its place needs no room";
    }
    EXPECT_EQ(get("SOLA.DIR").size(), dir.size());
    {
        FileSizeLimit limit(4);  // not even the number file
        EXPECT_EQ(TAKENUMBER(), "");
        EXPECT_EQ(errno, EFBIG);
        EXPECT_FALSE(BIDAPPEND("3_QB1SOL"));
        EXPECT_EQ(errno, EFBIG);
        FWDPARTNER partner;
        partner.PARTNERCALL = "QA2BBS";
        EXPECT_FALSE(PUTFWDNUM(partner, "3"));
        EXPECT_EQ(errno, EFBIG);
        USERF user;
        std::int32_t number = -1;  // a new user
        EXPECT_FALSE(USERRECORD(user, number, USERWRITE));
        EXPECT_EQ(errno, EFBIG);
        EXPECT_EQ(number, -1);
        EXPECT_TRUE(FIRSTUSER.empty()) << "the user list learns of no record";
    }
    EXPECT_EQ(get("FWD.NUM"), partners);
    EXPECT_EQ(get("USER.DAT"), users);
    EXPECT_EQ(get("SOLA.NUM"), "    3\r\n");
    EXPECT_EQ(get("FWD.BID"), "261201 1_QB1SOL\r\n");
    EXPECT_EQ(TAKENUMBER(), "3") << "and the next take works again";
}

// A text the disk cannot take, for either cause, is read to its end line
// and dropped: no file, and none of its lines is left over to be taken
// for a command; what follows the end line is.
TEST_F(WriteFailure, TextIsReadToItsEndAndNoFileIsLeft) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(100, 'x') + "\r";
    const struct {
        const char* name;
        bool fwdmode;
        bool reserve;  // else the file-size limit
        int err;
    } cases[] = {
        {"a caller's text below the reserve", false, true, ENOSPC},
        {"a partner's text below the reserve", true, true, ENOSPC},
        {"a caller's text past a failed write", false, false, EFBIG},
        {"a partner's text past a failed write", true, false, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PortHarness h;
        PATH_DAT = PATH_MSG = dir_ + "/";
        BBS_CALL = "QB1SOL";
        h.tnc().set_dcd(true);
        CONN[1] = true;
        TNCMODE[1] = false;
        FWDRECV[1] = c.fwdmode;
        h.tnc().inject(text + (c.fwdmode ? "\x1a\r" : "/EX\r") + "NEXT\r");
        DIRFILE r;
        r.MAILNUMBER = "12";
        r.DUSE = true;
        bool posted = true;
        int diskerr = 0;
        if (c.reserve) {
            DISKRESERVEKB = std::int64_t{1} << 50;  // more than any disk
            h.run([&] { posted = GETMAILTEXT(r, c.fwdmode, path("MSG2/TEMP1"), diskerr); });
            DISKRESERVEKB = DEFAULTDISKRESERVEKB;
        } else {
            FileSizeLimit limit(2048);
            h.run([&] { posted = GETMAILTEXT(r, c.fwdmode, path("MSG2/TEMP1"), diskerr); });
        }
        EXPECT_FALSE(posted);
        EXPECT_EQ(diskerr, c.err);
        EXPECT_FALSE(exists("MSG2/TEMP1"));
        EXPECT_FALSE(r.DUSE);
        std::string next;
        h.run([&] { READLINE(next); });
        EXPECT_EQ(next, "NEXT");
    }
}

TEST_F(WriteFailure, MailBoxFileNotWrittenLeavesNeitherFile) {
    DIRFILE r;
    r.MAILNUMBER = "12";
    PMB = true;  // the message file is written anew, not moved
    put("MSG2/TEMP0", std::string(4000, 'y'));
    {
        FileSizeLimit limit(2048);
        EXPECT_FALSE(PUTMAILFILE(path("MSG2/TEMP0"), path("MSG2/12"), r, false));
        EXPECT_EQ(errno, EFBIG);
    }
    PMB = false;
    EXPECT_FALSE(exists("MSG2/12"));
    EXPECT_FALSE(exists("MSG2/TEMP0"));
}

}  // namespace
}  // namespace sola
