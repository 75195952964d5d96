// A port in the middle of a batch exchange: a throw-away installation, the
// port task bench with its in-memory TNC, a partner QA1BBS connected on
// port 1, and helpers to store messages and to read back what was filed.
#pragma once

#include <memory>
#include <string>

#include "common/dates.h"
#include "messages/installation.h"
#include "server/forwarding/fwd_num.h"
#include "server/forwarding/reject_list.h"
#include "server/messages/message_index.h"
#include "tnc/port_harness.h"

namespace sola::testing {

class BatchPort : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        port_ = std::make_unique<PortHarness>(1);
        // The bench starts the shared state afresh; the installation again.
        PATH_DAT = dir_ + "/";
        PATH_MSG = dir_ + "/";
        BBS_CALL = "QB1SOL";
        CONN[1] = true;
        CONCALL[1] = "QA1BBS";
        TNCMODE[1] = false;
        port_->tnc().set_dcd(true);
        partner_.PARTNERCALL = "QA1BBS";
        partner_.ATLIST = "@BULL@MAIL";
        partner_.FBBMODE = true;
    }
    // The TNC of a logout: back to command mode, the link gone on "D". The
    // bench's rules fire in the order given, so this comes after the
    // partner's answers.
    void then_logout() {
        port_->reply("\x03\x03\x03", "\r\ncmd:");
        port_->on_sent("D\r", [this] {
            port_->tnc().inject("D\r\n*** DISCONNECTED\r\ncmd:");
            port_->tnc().set_dcd(false);
        });
    }
    void TearDown() override {
        port_.reset();
        Installation::TearDown();
    }

    // Loads the index and the reject list once the test has laid its files.
    void load() { LOADINDEX(); }

    // A live message numbered n with its text file.
    DIRFILE store(const std::string& n, char board, const std::string& to, const std::string& tobbs,
                  const std::string& text) {
        DIRFILE r;
        r.MAILNUMBER = n;
        r.MAILBID = n + "_QB1SOL";
        r.SETBOARD = board;
        r.TOCALL = to;
        r.TOBBS = tobbs;
        r.FROMCALL = "QB2ABC";
        r.FROMBBS = "QB1SOL";
        r.RDATE = "261201";
        r.RTIME = "1200";
        r.SUBJECT = "subject " + n;
        r.SIZE = std::to_string(text.size());
        r.FILEPATH = PATH_MSG + "MSG" + n.substr(n.size() - 1) + "/" + n;
        r.DUSE = true;
        r.FWDFLAG = true;
        put("MSG" + n.substr(n.size() - 1) + "/" + n, text);
        WRITEDIR(r, n);
        return r;
    }
    DIRFILE record(const std::string& n) {
        DIRFILE r;
        EXPECT_TRUE(READDIR(n, r)) << n;
        return r;
    }

    std::unique_ptr<PortHarness> port_;
    FWDPARTNER partner_;
};

}  // namespace sola::testing
