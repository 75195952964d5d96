// The server killed (SIGKILL, no chance to tidy up) at random moments of
// its writing work: callers posting, a partner delivering a batch, the
// expiry deleting. After every kill the store keeps its promises, every
// posting the server acknowledged is there whole, and the server starts
// again on what it left.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/sola_dir.h"
#include "support/store_check.h"
#include "tests/unit/tools/raw_record.h"

namespace sola::e2e {
namespace {

using sola::testing::putstr;

const std::string PROMPT_END = " >\r\n";
constexpr int ROUNDS = 12;          // four of each kind of work
constexpr int OLD_MESSAGES = 1500;  // killed, for the expiry to delete

// The installation holds many killed messages with their files, as an
// installation does that has not run its expiry for a while.
void seed_killed_messages(const TempDir& dir) {
    std::string records;
    for (int n = 1; n <= OLD_MESSAGES; ++n) {
        const std::string number = std::to_string(n);
        const std::string file = "msg/MSG" + number.substr(number.size() - 1) + "\\" + number;
        std::string rec(280, '\0');
        putstr(rec, 0, number);
        putstr(rec, 6, number + "_QA9BBS");
        rec[19] = 'B';
        putstr(rec, 20, "ALL");
        putstr(rec, 27, "QA9BBS");
        putstr(rec, 34, "QA1OLD");
        putstr(rec, 48, "261101");
        putstr(rec, 55, "1200");
        putstr(rec, 72, "old " + number);
        putstr(rec, 153, "   10");
        putstr(rec, 160, file);
        rec[200] = 1;  // killed
        rec[277] = 1;  // in use
        records += rec;
        dir.write("msg/MSG" + number.substr(number.size() - 1) + "/" + number, "old text\r\n");
    }
    dir.write("dat/SOLA.DIR", records);
    dir.write("dat/SOLA.NUM", std::to_string(OLD_MESSAGES + 1) + "\r\n");
}

struct Posting {
    std::string subject, text, number;
};

// A caller queues several postings at once; the transcript tells, after
// the kill, which of them the server acknowledged (the prompt after /EX).
class PostingCaller {
  public:
    PostingCaller(BbsFixture& bbs, const std::string& call, int round, std::mt19937& rng)
        : caller_(bbs.call(call)) {
        EXPECT_TRUE(caller_->wait_for(PROMPT_END)) << caller_->link().received();
        caller_->link().take();
        std::string queued;
        for (int k = 0; k < 6; ++k) {
            Posting p;
            p.subject = "round " + std::to_string(round) + " posting " + std::to_string(k);
            const int lines = std::uniform_int_distribution<int>(1, 60)(rng);
            for (int i = 0; i < lines; ++i)
                p.text += p.subject + " line " + std::to_string(i) + std::string(90, 'x') + "\r\n";
            queued += "SB ALL\r\n" + p.subject + "\r\n" + p.text + "/EX\r\n";
            postings_.push_back(p);
        }
        caller_->link().send(queued);
    }

    // Waits until the server has begun the text of posting k (from 0).
    void wait_for_text(std::size_t k) {
        for (int waited = 0; waited < 10000; waited += 5) {
            if (occurrences(caller_->link().received(), "Pse Message #") > k) return;
            caller_->link().read_for(5);
        }
        ADD_FAILURE() << "posting " << k << " never began";
    }

    // The postings acknowledged before the kill, their numbers filled in.
    std::vector<Posting> acknowledged() {
        caller_->link().read_for(300);
        const std::string& got = caller_->link().received();
        std::vector<Posting> out;
        std::size_t at = 0;
        for (Posting& p : postings_) {
            at = got.find("Pse Message #", at);
            if (at == std::string::npos) break;
            const std::size_t eol = got.find("\r\n", at);
            if (eol == std::string::npos) break;
            p.number = got.substr(at + 13, eol - at - 13);
            at = eol;
            const std::size_t prompt = got.find(PROMPT_END, at);
            const std::size_t next = got.find("Pse Message #", at);
            if (prompt == std::string::npos || (next != std::string::npos && next < prompt)) break;
            out.push_back(p);
        }
        return out;
    }

  private:
    std::unique_ptr<Caller> caller_;
    std::vector<Posting> postings_;
};

// The partner that delivers in round.
std::string round_partner(int round) {
    return "QC" + std::to_string(round % 10) + "BB" + static_cast<char>('A' + round / 10);
}

// A partner calling in delivers one block of five, all queued at once.
std::unique_ptr<Caller> deliver_batch(BbsFixture& bbs, int round) {
    const std::string call = round_partner(round);
    auto c = bbs.call(call);
    EXPECT_TRUE(c->wait_for(PROMPT_END)) << c->link().received();
    std::string queued = "[TST-1.0-FH$]\r\n";
    std::string texts;
    for (int k = 0; k < 5; ++k) {
        const std::string bid = "C" + std::to_string(round) + "K" + std::to_string(k) + "_" + call;
        queued += "FB B QC1XYZ JPN ALL " + bid + " 3000\r\n";
        texts += "batch " + bid + "\r\nR:261201/0300Z @:" + call + ".TOK.JPN\r\n";
        for (int i = 0; i < 30; ++i) texts += bid + " line " + std::string(90, 'y') + "\r\n";
        texts += "\x1a\r\n";
    }
    c->link().send(queued + "F>\r\n" + texts);
    return c;
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(CrashConsistency, KilledAtRandomMomentsTheStoreKeepsItsPromises) {
    BbsFixture bbs({.faster = 10});
    bbs.prepare();
    seed_killed_messages(bbs.dir());
    std::string fwdmb;  // partners that only call in
    for (int round = 0; round < ROUNDS; ++round)
        fwdmb += "F1 2525 " + round_partner(round) + "\r\n***EOF\r\n";
    bbs.dir().write("dat/FWD.MB", fwdmb);
    std::mt19937 rng(20261220);
    std::vector<Posting> kept;  // acknowledged postings, all rounds
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_THROW(bbs.start()) << "the server does not start again";
        // The kill falls somewhere in the work, after a point the test can
        // see: the text of a random one of the postings begun, the answer
        // to the batch's proposals sent, the expiry asked for.
        std::unique_ptr<PostingCaller> poster;
        std::unique_ptr<Caller> partner;
        int window_ms = 0;
        switch (round % 3) {
            case 0:
                poster = std::make_unique<PostingCaller>(bbs, "QA1ABC", round, rng);
                poster->wait_for_text(std::uniform_int_distribution<std::size_t>(0, 5)(rng));
                window_ms = 40;
                break;
            case 1:
                partner = deliver_batch(bbs, round);
                EXPECT_TRUE(partner->wait_for("FS +++++")) << partner->link().received();
                window_ms = 300;
                break;
            default:
                bbs.server().write_stdin("\x0B");  // Ctrl-K: the expiry now
                window_ms = 250;
                break;
        }
        sleep_ms(std::uniform_int_distribution<int>(0, window_ms)(rng));
        bbs.server().signal(SIGKILL);
        ASSERT_TRUE(bbs.server().wait(10000).has_value());
        if (poster) {
            for (Posting& p : poster->acknowledged()) kept.push_back(p);
        }
        // The stations hang up, so that the next start finds idle TNCs.
        poster.reset();
        partner.reset();
        sleep_ms(200);

        EXPECT_EQ(store_faults(bbs.dir()), std::vector<std::string>{});
        for (const Posting& p : kept) {
            const auto stored = stored_messages(bbs.dir());
            const bool live =
                std::any_of(stored.begin(), stored.end(), [&](const StoredMessage& m) {
                    return m.number == p.number && !m.killed && m.subject == p.subject;
                });
            EXPECT_TRUE(live) << "acknowledged posting " << p.number << " is gone";
            EXPECT_NE(message_file(bbs.dir(), p.number).find(p.text), std::string::npos)
                << "acknowledged posting " << p.number << " is not whole";
        }
    }
    EXPECT_FALSE(kept.empty()) << "no posting was acknowledged in any round";
    // And once more, to serve.
    ASSERT_NO_THROW(bbs.start());
    auto c = bbs.call("QA1END");
    EXPECT_TRUE(c->wait_for(PROMPT_END)) << c->link().received();
}

}  // namespace
}  // namespace sola::e2e
