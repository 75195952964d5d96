// Forwarding with send lines end to end: BBS A calls a real BBS B (mode M)
// across one simulated air and B files what it gets; partners played by
// the test show the exact lines of mode F without the batch feature, the
// "@BFWD" request, a partner calling in with "F>", and the failures that
// must leave every message to be offered again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "sim/escaped_text.h"
#include "support/bbs_fixture.h"
#include "support/bbs_network.h"
#include "support/sola_dir.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string PROMPT = " >\r\n";
constexpr int RUN_MS = 120000;
// Without a forwarding time the console may start one run per program
// run; a time that never comes lets it start as many as a test needs.
const char* const NEVER = "FTIME1 2401";

const std::string RUN_END = "Forwarding End. [1]";

// The sysop watches port 1 and starts a run on it from the console box. A
// start is taken only once the port's schedule check has run again after
// the last run ended, which is the port's next idle turn: give it that.
void start_run(BbsFixture& bbs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bbs.server().write_stdin(
        "\x02\x06"
        "1\r");
}

// Waits for the end of the run after the done ones.
void wait_run_end(BbsFixture& bbs, std::size_t done) {
    EXPECT_TRUE(bbs.server().wait_for_out(
        [done](const std::string& out) { return occurrences(out, RUN_END) > done; }, RUN_MS))
        << bbs.server().out();
}

// A partner BBS that calls in on port 1 and says who it is.
std::unique_ptr<Caller> calling_partner(BbsFixture& bbs, const std::string& call,
                                        const std::string& sid) {
    auto c = bbs.call(call);
    EXPECT_TRUE(c->wait_for("[SOLA-1.98h-FH$]\r\n")) << c->link().received();
    EXPECT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->send_line(sid);
    EXPECT_TRUE(c->wait_for(">\r\n")) << c->link().received();
    c->link().take();
    return c;
}

// The live (or killed) message with this subject; fails when there is not
// exactly one.
StoredMessage by_subject(const BbsFixture& bbs, const std::string& subject, bool killed = false) {
    std::vector<StoredMessage> found;
    for (const StoredMessage& m : stored_messages(bbs.dir()))
        if (m.subject == subject && m.killed == killed) found.push_back(m);
    EXPECT_EQ(found.size(), 1u) << subject;
    return found.empty() ? StoredMessage{} : found.front();
}

// The real BBSs of the network, each with FWD.MB and a forwarding time that
// never comes.
class PlainNet : public BbsNetwork {
  protected:
    BbsFixture& never_timed(const std::string& call, const std::string& fwdmb) {
        BbsFixture& b = bbs(call, fwdmb);
        b.dir().write("CONFIG.BBS", b.dir().read("CONFIG.BBS") + NEVER + "\r\n");
        return b;
    }
};

TEST_F(PlainNet, ModeMPartnerGetsReadersFormAndFilesIt) {
    BbsFixture& a = never_timed("QA1BBS",
                                "M1 0023 QB1BBS\r\n"
                                "C QB1BBS-1\r\nR CONNECTED\r\n"
                                "@QB1BBS\r\n"
                                "***EOF\r\n"
                                "M1 0023 QC1BBS\r\n***EOF\r\n");
    BbsFixture& b = never_timed("QB1BBS", "");
    a.start();
    b.start();

    post_message(a, "QA2ABC", "SP QB3USR @ QB1BBS", "Mail for QB3USR", "Private words");
    // A partner may name another author, here the BBS itself.
    post_message(a, "QC1BBS", "SP QB4USR @ QB1BBS < QA1BBS", "Mail from the BBS", "From A itself");
    post_message(a, "QA2ABC", "SB ALL @ QB1BBS", "Bulletin for B", "Hello B");
    // One more that came from a partner with its routing line: it goes on
    // in the readers' form, the routing line as a Path: line.
    {
        auto c = calling_partner(a, "QC1BBS", "[TST-1.0-H$]");
        c->send_line("SB ALL @ QB1BBS < QC1XYZ $C1_QC1BBS");
        ASSERT_TRUE(c->wait_for("OK C1_QC1BBS\r\n")) << c->link().received();
        c->send_line("Relayed bulletin");
        c->send_line("R:261219/2300Z @:QC1BBS.TOK.JPN");
        c->send_line("Relayed text");
        c->send_line("\x1a");
        ASSERT_TRUE(c->wait_for(">\r\n")) << c->link().received();
        c->send_line("*");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
        EXPECT_TRUE(a.logged_out(1, 20000));
    }

    const std::size_t before = a.tnc_received(1).size();
    run_forwarding(a);
    const std::string sent = a.tnc_received(1).substr(before);
    EXPECT_TRUE(in_order(
        sent, {"C QB1BBS-1\r",
               // private pass, then the rest; no SID, no " @ ", no " $"
               "SP QB3USR < QA2ABC\r", "Mail for QB3USR\r", "Private words", "\x1a\r",
               "SP QB4USR < QA1BBS\r", "Mail from the BBS\r", "\x1a\r", "SB ALL < QA2ABC\r",
               "Bulletin for B\r", "Hello B", "\x1a\r", "SB ALL < QC1XYZ\r", "Relayed bulletin\r",
               "Path:QC1BBS", "Relayed text", "\x1a\r", "D\r"}));
    EXPECT_EQ(sent.find("[SOLA-"), std::string::npos);
    EXPECT_EQ(sent.find("R:"), std::string::npos);
    EXPECT_EQ(sent.find(" @ "), std::string::npos);
    // QC1BBS is a partner of the port but nothing waits for it: not called.
    EXPECT_EQ(sent.find("C QC1BBS"), std::string::npos);

    for (const char* subject :
         {"Mail for QB3USR", "Mail from the BBS", "Bulletin for B", "Relayed bulletin"})
        by_subject(b, subject);  // filed once
    EXPECT_EQ(by_subject(b, "Mail for QB3USR").board, 'P');
    EXPECT_EQ(by_subject(b, "Bulletin for B").board, 'B');

    // At A: private mail that passed through is killed, the BBS's own kept;
    // everything is marked with B's callsign.
    EXPECT_EQ(by_subject(a, "Mail for QB3USR", true).fwdpath, "fQB1BBS");
    EXPECT_EQ(by_subject(a, "Mail from the BBS").fwdpath, "fQB1BBS");
    EXPECT_EQ(by_subject(a, "Bulletin for B").fwdpath, "fQB1BBS");
    EXPECT_EQ(by_subject(a, "Relayed bulletin").fwdpath, "fQB1BBSQC1BBS");

    // A second run finds nothing for B and does not call.
    const std::size_t again = a.tnc_received(1).size();
    run_forwarding(a);
    EXPECT_EQ(a.tnc_received(1).substr(again).find("C QB1BBS"), std::string::npos);
}

// A partner BBS on the air, played by the test through tncsim's control
// port: a station that BBS A's TNC can call.
class Station {
  public:
    Station(BbsFixture& bbs, std::string call, const char* how = "ACCEPT")
        : bbs_(bbs), call_(std::move(call)) {
        EXPECT_EQ(bbs_.control("STATION " + call_ + " " + how), "OK");
    }
    void answer(const char* how) { EXPECT_EQ(bbs_.control("STATION " + call_ + " " + how), "OK"); }
    bool linked(int ms = 30000) {
        for (int waited = 0; waited < ms; waited += 20) {
            if (bbs_.control("STATE " + call_) != "OK link=-") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void line(const std::string& text) { send(text + "\r"); }
    void send(const std::string& bytes) {
        EXPECT_EQ(bbs_.control("SEND " + call_ + " " + sim::escape_bytes(bytes)), "OK");
    }
    // Waits for text from A; everything received up to it is kept in got().
    bool wait(const std::string& text, int ms = 20000) {
        const std::string a = bbs_.control("WAIT " + call_ + " " + std::to_string(ms * FASTER) +
                                           " " + sim::escape_bytes(text));
        if (!a.starts_with("OK ")) return false;
        got_ += sim::unescape_bytes(a.substr(3)).value_or("");
        return true;
    }
    // Text from A up to the end of the line it is in.
    std::string wait_line(const std::string& start) {
        if (!wait(start) || !wait("\r")) return {};
        return got_.substr(got_.rfind(start));
    }
    // A greets like a BBS whose identifier has no batch feature.
    void greet() {
        line("[XYZ-2.0-H$]");
        line("Welcome to " + call_);
        line(call_ + ">");
    }
    const std::string& got() const { return got_; }

  private:
    BbsFixture& bbs_;
    std::string call_;
    std::string got_;
};

// A raw SOLA.DIR field of the message with this subject (offsets: FROMBBS
// 41, RDATE 48, RTIME 55, ODATE 60, OTIME 67).
std::string raw_field(const BbsFixture& bbs, const std::string& subject, std::size_t off) {
    const std::string dir = bbs.dir().read("dat/SOLA.DIR");
    for (std::size_t at = 0; at + 280 <= dir.size(); at += 280) {
        const std::string r = dir.substr(at, 280);
        if (r[277] && dir_field(r, 72) == subject) return dir_field(r, off);
    }
    ADD_FAILURE() << "no message " << subject;
    return {};
}

const std::string XYZ_SECTION =
    "F1 0023 QB2XYZ\r\nC QB2XYZ\r\nR CONNECTED\r\n@BULL\r\n@MAIL\r\n@BFWD\r\n***EOF\r\n";

TEST(PartnerOut, ModeFWithoutBatchFeatureThenReverse) {
    BbsFixture a({.faster = FASTER, .config = {"TIMEOUT 1", "UTCOFFSET +0900"}});
    a.prepare();
    a.dir().write("dat/FWD.MB", XYZ_SECTION);
    a.start();
    Station xyz(a, "QB2XYZ");
    post_message(a, "QA2ABC", "SP QB3USR @ QB2XYZ", "Mail via XYZ", "Private text");
    post_message(a, "QA2ABC", "SB ALL @ JPN", "News for all", "Bulletin text");

    start_run(a);
    ASSERT_TRUE(xyz.linked());
    // A real partner's greeting takes a moment, and A's TNC switch to
    // transparent mode reads whatever came before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000 / FASTER));
    xyz.greet();
    ASSERT_TRUE(xyz.wait("[SOLA-1.98h-FH$]\r")) << xyz.got() << a.server().out();
    xyz.line(">");
    // Both callsigns are real: no identifier part. "OK" lets the text come.
    ASSERT_TRUE(xyz.wait("SP QB3USR @ QB2XYZ < QA2ABC\r")) << xyz.got();
    xyz.line("OK");
    ASSERT_TRUE(xyz.wait("\x1a\r")) << xyz.got();
    const std::string mail = xyz.got().substr(xyz.got().rfind("QA2ABC\r") + 7);
    EXPECT_TRUE(std::regex_search(mail, std::regex("^Mail via XYZ\rR:\\d{6}/\\d{4}Z @:QA9BBS\\.")))
        << sim::escape_bytes(mail);
    const std::string rline = mail.substr(13, mail.find('\r', 13) - 13);
    xyz.line(">");
    // JPN is no callsign: the identifier goes with the line. Refused.
    const std::string sb = xyz.wait_line("SB ALL @ JPN < QA2ABC $");
    EXPECT_TRUE(std::regex_match(sb, std::regex("SB ALL @ JPN < QA2ABC \\$\\d+_QA9BBS\r")))
        << sim::escape_bytes(sb);
    xyz.line("NO - Duplicate BID");
    xyz.line(">");
    // "@BFWD": A asks for XYZ's messages and files them.
    ASSERT_TRUE(xyz.wait("F>\r")) << xyz.got();
    xyz.line("SB ALL @ QA9BBS < QB2XYZ $X1_QB2XYZ");
    ASSERT_TRUE(xyz.wait("OK X1_QB2XYZ\r")) << xyz.got();
    xyz.line("From XYZ");
    xyz.line("R:261219/2300Z @:QB2XYZ.TOK.JPN");
    xyz.line("XYZ text");
    xyz.send("\x1a\r");
    ASSERT_TRUE(xyz.wait("F>\r")) << xyz.got();
    xyz.line("*** done");
    wait_run_end(a, 0);

    // Private mail killed once it went, the refused bulletin marked as if sent.
    EXPECT_EQ(by_subject(a, "Mail via XYZ", true).fwdpath, "fQB2XYZ");
    EXPECT_EQ(by_subject(a, "News for all").fwdpath, "fQB2XYZ");
    const StoredMessage back = by_subject(a, "From XYZ");
    EXPECT_EQ(back.fwdpath, "QB2XYZ");
    EXPECT_EQ(raw_field(a, "From XYZ", 41), "QB2XYZ");
    EXPECT_EQ(raw_field(a, "From XYZ", 60), "261220");
    EXPECT_EQ(raw_field(a, "From XYZ", 67), "0800");

    // The routing line A wrote reads back at another BBS as A's: origin
    // A with A's arrival time (both on +0900), and A in the path.
    BbsFixture b({.faster = FASTER, .config = {"TIMEOUT 1", "UTCOFFSET +0900"}, .call = "QB1BBS"});
    b.prepare();
    b.dir().write("dat/FWD.MB", "F1 2525 " + std::string(FIXTURE_BBS) + "\r\n***EOF\r\n");
    b.start();
    auto c = calling_partner(b, FIXTURE_BBS, "[SOLA-1.98h-H$]");
    c->send_line("SP QB3USR @ QB1BBS < QA2ABC");
    ASSERT_TRUE(c->wait_for("OK\r\n")) << c->link().received();
    c->send_line("Mail via XYZ");
    c->send_line(rline);
    c->send_line("Private text");
    c->send_line("\x1a");
    ASSERT_TRUE(c->wait_for(">\r\n")) << c->link().received();
    c->send_line("*");
    EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
    EXPECT_EQ(raw_field(b, "Mail via XYZ", 41), FIXTURE_BBS);
    EXPECT_EQ(raw_field(b, "Mail via XYZ", 60), raw_field(a, "Mail via XYZ", 48));
    EXPECT_EQ(raw_field(b, "Mail via XYZ", 67), raw_field(a, "Mail via XYZ", 55));
    EXPECT_EQ(by_subject(b, "Mail via XYZ").fwdpath, FIXTURE_BBS);
}

TEST(PartnerIn, FRequestGetsWhatWaits) {
    BbsFixture a({.faster = FASTER, .config = {"TIMEOUT 1"}});
    a.prepare();
    // Hours do not matter for a partner that calls in, nor the port and
    // SSID for its bulletins.
    a.dir().write("dat/FWD.MB", "F1 2525 QB2XYZ\r\nC QB2XYZ\r\nR CONNECTED\r\n@BULL\r\n***EOF\r\n");
    a.start();
    post_message(a, "QA2ABC", "SB ALL @ JPN", "Waiting news", "News text");
    a.server().write_stdin("\x02");  // the console follows port 1

    {
        auto c = calling_partner(a, "QB2XYZ-3", "[XYZ-2.0-H$]");
        c->send_line("F>");
        ASSERT_TRUE(c->wait_for("SB ALL @ JPN < QA2ABC $")) << c->link().received();
        c->send_line("OK");
        ASSERT_TRUE(c->wait_for("\x1a\r\n")) << c->link().received();
        EXPECT_TRUE(in_order(c->link().received(), {"Waiting news\r\nR:", "News text"}));
        c->send_line(">");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
        EXPECT_TRUE(a.logged_out(1, 20000));
    }
    EXPECT_EQ(by_subject(a, "Waiting news").fwdpath, "fQB2XYZ");
    // Another SSID than the connect line's is not shown to be the partner:
    // it moves no number, which would pass over the partner's private mail.
    EXPECT_FALSE(a.dir().exists("dat/FWD.NUM"));

    // The partner itself, nothing waiting: the number goes to the highest
    // and the link ends.
    post_message(a, "QA2ABC", "SP QA5LOC", "Local only", "Stays here");
    {
        auto c = calling_partner(a, "QB2XYZ", "[XYZ-2.0-H$]");
        c->send_line("F>");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
        EXPECT_EQ(c->link().received().find("SB "), std::string::npos);
        EXPECT_TRUE(a.logged_out(1, 20000));
    }
    const std::string after = a.dir().read("dat/FWD.NUM");
    EXPECT_EQ(after.substr(8, static_cast<unsigned char>(after[7])),
              by_subject(a, "Local only").number);

    // A caller without a section stays a user: "F>" is no command of its.
    {
        auto c = calling_partner(a, "QC3ABC", "[XYZ-2.0-H$]");
        c->send_line("F>");
        EXPECT_TRUE(c->wait_for("*** What?\r\n")) << c->link().received();
        EXPECT_TRUE(
            a.server().wait_for_out("QC3ABC sent a BBS identifier but has no FWD.MB", 20000))
            << a.server().out();
        c->send_line("B");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
    }
}

// A partner the run cannot reach, or that drops the link in the middle of
// a text: the attempt ends, the port is logged out with its beacon renewed,
// and the message is offered again at the next run.
TEST(PartnerOut, FailuresLeaveTheMessageForTheNextRun) {
    BbsFixture a({.faster = FASTER, .config = {"TIMEOUT 1", NEVER}});
    a.prepare();
    a.dir().write("dat/FWD.MB", "F1 0023 QB2XYZ\r\nC QB2XYZ\r\nR CONNECTED\r\n@BULL\r\n***EOF\r\n");
    a.start();
    Station xyz(a, "QB2XYZ");
    post_message(a, "QA2ABC", "SB ALL @ JPN", "Long news", std::string(1500, 'x'));
    auto greet_and_accept = [&xyz] {
        ASSERT_TRUE(xyz.linked());
        std::this_thread::sleep_for(std::chrono::milliseconds(3000 / FASTER));
        xyz.greet();
        ASSERT_TRUE(xyz.wait("[SOLA-1.98h-FH$]\r")) << xyz.got();
        xyz.line(">");
        ASSERT_TRUE(xyz.wait("SB ALL @ JPN < QA2ABC $")) << xyz.got();
        xyz.line("OK");
    };
    const struct {
        const char* name;
        const char* station;
        bool drop;
    } cases[] = {
        {"the partner is busy", "BUSY", false},
        {"nobody answers the connect", "SILENT", false},
        {"connected, but the partner never sends its prompt", "ACCEPT", false},
        {"the link drops in the middle of the text", "ACCEPT", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xyz.answer(c.station);
        if (c.drop) {
            EXPECT_EQ(a.control("FAULT " + a.tnc_call(1) + " DROPAFTER 700"), "OK");
        }
        const std::size_t done = occurrences(a.server().out(), RUN_END);
        const std::size_t before = a.tnc_received(1).size();
        start_run(a);
        if (c.drop) greet_and_accept();
        wait_run_end(a, done);
        const std::string sent = a.tnc_received(1).substr(before);
        EXPECT_TRUE(in_order(sent, {"C QB2XYZ\r", "BT <QA9BBS SOLA> Mail For:"}));
        EXPECT_EQ(by_subject(a, "Long news").fwdpath, "");
        if (c.drop) {
            EXPECT_EQ(a.control("FAULT " + a.tnc_call(1) + " NONE"), "OK");
        }
    }

    xyz.answer("ACCEPT");
    const std::size_t done = occurrences(a.server().out(), RUN_END);
    start_run(a);
    greet_and_accept();
    ASSERT_TRUE(xyz.wait("\x1a\r")) << xyz.got();
    xyz.line(">");
    wait_run_end(a, done);
    EXPECT_EQ(by_subject(a, "Long news").fwdpath, "fQB2XYZ");
}

// The sysop's Y command in its show and set forms, and F, which opens the
// same port box as Ctrl-F.
TEST(SysopConsole, YAndF) {
    BbsFixture a({.faster = FASTER, .config = {"TIMEOUT 1", NEVER}});
    a.prepare();
    a.dir().write("dat/FWD.MB", "M1 0023 QB2XYZ\r\nC QB2XYZ\r\nR CONNECTED\r\n@FWD\r\n***EOF\r\n");
    a.start();
    Station xyz(a, "QB2XYZ", "BUSY");
    auto console = [&a](const std::string& keys, const std::string& shown) {
        const std::size_t from = a.server().out().size();
        a.server().write_stdin(keys);
        return a.server().wait_for_out(
            [from, shown](const std::string& out) {
                return out.find(shown, from) != std::string::npos;
            },
            20000);
    };
    ASSERT_TRUE(console("\x05", "R,S >\n")) << a.server().out();
    const struct {
        const char* typed;
        std::string shown;
    } cases[] = {
        {"Y QB2XYZ 120\r", "QB2XYZの最終転送番号を 120 に変更しました\n"},
        {"Y qb2xyz\r", "QB2XYZの最終転送番号は 120 です\n"},
        {"Y QB2XYZ 12A\r", "*** Syntax Error\n"},
        {"Y QB7NEW\r", "QB7NEWの最終転送番号は 0 です\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(console(c.typed, c.shown)) << a.server().out();
    }
    EXPECT_EQ(a.dir().read("dat/FWD.NUM"), std::string("\x06QB2XYZ\x03"
                                                       "120\0\0",
                                                       13));

    const std::size_t before = a.tnc_received(1).size();
    // The box is drawn without a line end, so headless output shows it
    // only later; the answer is typed ahead.
    a.server().write_stdin("F\r1\r");
    EXPECT_TRUE(a.tnc_wait(1, "C QB2XYZ\r", 20000)) << a.tnc_received(1).substr(before);
    EXPECT_TRUE(console("B\r", "*** Logout port[0]\n"));
}

}  // namespace
}  // namespace sola::e2e
