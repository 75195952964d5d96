// FWD.MB as a sysop writes it: the partner line's columns, the connect
// steps and their answers, the lists, the sections one after another; and
// the routing decision on a message, with the hour window.
#include "server/forwarding/fwd_partner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/installation.h"

namespace sola {
namespace {

// A test that needs partners writes FWD.MB first; sections() then reads back whatever file is
// there, so parsing is checked on whole files.
class FwdMb : public testing::Installation {
  protected:
    // All sections, read as a forwarding run reads them.
    std::vector<FWDPARTNER> sections() {
        std::vector<FWDPARTNER> all;
        int n = 1;
        // n goes in by reference and is handed back untouched, so READFWDMB itself moves it to the
        // next section. It turns -1 only on the call that finds no further section, which is why p
        // is dropped then.
        for (;;) {
            FWDPARTNER p;
            READFWDMB(p, n);
            if (n == -1) break;
            all.push_back(p);
            if (all.size() > 10) break;  // a loop would never end
        }
        return all;
    }
};

// The line is read by position: kind letter, port digit, one character of any sort, two digits
// each for the start and end hour, a blank, then the callsign in columns 9 to 14. So "m3x2206
// qb2xyz-5" gives port 3, hours 22 to 06 and QB2XYZ. Of the kinds here, F and W set FBBMODE and M
// clears it.
TEST_F(FwdMb, PartnerLineColumns) {
    const struct {
        const char* line;
        bool fbb;
        int port;
        const char* start;
        const char* end;
        const char* call;
    } cases[] = {
        {"F1 0023 QB2XYZ", true, 1, "00", "23", "QB2XYZ"},
        {"M1 0023 QB2XYZ", false, 1, "00", "23", "QB2XYZ"},
        {"W1 0023 QB2XYZ", true, 1, "00", "23", "QB2XYZ"},
        {"m3x2206 qb2xyz-5", false, 3, "22", "06", "QB2XYZ"},  // lower case, SSID dropped
        {"F2 1010 QB2XYZABC", true, 2, "10", "10", "QB2XYZ"},  // cut at column 14
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        put("FWD.MB", std::string(c.line) + "\r\n***EOF\r\n");
        const std::vector<FWDPARTNER> s = sections();
        // An empty result has to stop the test here, because s[0] would read outside the vector.
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].FBBMODE, c.fbb);
        EXPECT_EQ(s[0].FWDPORT, c.port);
        EXPECT_EQ(s[0].STARTHOUR, c.start);
        EXPECT_EQ(s[0].ENDHOUR, c.end);
        EXPECT_EQ(s[0].PARTNERCALL, c.call);
    }
}

// A command goes into the slot after LASTSTEP, and only its R line moves LASTSTEP on to that slot.
// With no R line after "C QN1NOD", the next command lands in slot 0 again and "R CONN" then
// completes it, leaving LASTSTEP 0. A lone command therefore stays in slot 0 while LASTSTEP is
// still -1. "D C QB2XYZ" loses its "D ", whereas C and X lines keep their letter.
TEST_F(FwdMb, ConnectSteps) {
    const struct {
        const char* name;
        std::string body;
        int laststep;
        std::vector<std::string> steps, replies;
    } cases[] = {
        {"one step", "C QB2XYZ\r\nR CONNECTED\r\n", 0, {"C QB2XYZ"}, {"CONNECTED"}},
        {"no answer line", "C QB2XYZ\r\n", -1, {"C QB2XYZ"}, {""}},
        {"none", "", -1, {""}, {""}},
        {"through a node, X and D lines",
         "C:QN1NOD\r\nR CONNECTED\r\nD C QB2XYZ\r\nR CONNECTED TO\r\nX QB2XYZ\r\nR OK\r\n",
         2,
         {"C QN1NOD", "C QB2XYZ", "X QB2XYZ"},
         {"CONNECTED", "CONNECTED TO", "OK"}},
        {"a command without its answer is replaced by the next",
         "C QN1NOD\r\nC QB2XYZ\r\nR CONN\r\n",
         0,
         {"C QB2XYZ"},
         {"CONN"}},
        {"upper-cased", "c qb2xyz\r\nr connected\r\n", 0, {"C QB2XYZ"}, {"CONNECTED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("FWD.MB", "M1 0023 QB2XYZ\r\n" + c.body + "***EOF\r\n");
        const std::vector<FWDPARTNER> s = sections();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].LASTSTEP, c.laststep);
        // The bound is the number of expected steps, so each row needs as many replies as steps.
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(s[0].CONSTEP[i].str(), c.steps[i]) << i;
            EXPECT_EQ(s[0].CONREPLY[i].str(), c.replies[i]) << i;
        }
    }
}

// Eight pairs, S0 to S7, meet six slots. The last two must neither move LASTSTEP past 5 nor
// overwrite slot 5, which still holds S5 and its answer A5.
TEST_F(FwdMb, SeventhStepIgnored) {
    std::string body = "F1 0023 QB2XYZ\r\n";
    for (int i = 0; i < 8; ++i)
        body += "C S" + std::to_string(i) + "\r\nR A" + std::to_string(i) + "\r\n";
    put("FWD.MB", body + "***EOF\r\n");
    const std::vector<FWDPARTNER> s = sections();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].LASTSTEP, 5);
    EXPECT_EQ(s[0].CONSTEP[5], "C S5");
    EXPECT_EQ(s[0].CONREPLY[5], "A5");
}

// Four blocks give three partners: the one without a partner line yields no section, and its
// @QB7NOP must not drift into a neighbour's list.
TEST_F(FwdMb, ListsAndSections) {
    put("FWD.MB",
        "; partner one\r\n"
        "M1 0023 QB2XYZ\r\n"
        "@BULL\r\n"
        "#QA1ABC\r\n"
        "$QB9ZZZ\r\n"
        "*QA2BAD\r\n"
        "***EOF\r\n"
        "no partner line here\r\n"
        "@QB7NOP\r\n"
        "***EOF\r\n"
        "F2 0606 QB3ABC\n"  // LF only, as a Linux editor writes
        "@qb4\n"
        "***eof\n"
        "W3 0000 QB5DEF\r\n");  // the last section needs no closing line
    const std::vector<FWDPARTNER> s = sections();
    ASSERT_EQ(s.size(), 3u);
    // Entries are joined in file order with no separator; the mark kept in front of each one
    // divides them. @ and $ lines share one list, # and * lines the other.
    EXPECT_EQ(s[0].ATLIST, "@BULL$QB9ZZZ");
    EXPECT_EQ(s[0].CALLLIST, "#QA1ABC*QA2BAD");
    EXPECT_EQ(s[1].PARTNERCALL, "QB3ABC");
    EXPECT_EQ(s[1].ATLIST, "@QB4");
    EXPECT_EQ(s[2].PARTNERCALL, "QB5DEF");
}

// A missing file ends the same way as the end of the sections, so a reading loop needs no check of
// its own.
TEST_F(FwdMb, NoFile) {
    FWDPARTNER p;
    int n = 1;
    READFWDMB(p, n);
    EXPECT_EQ(n, -1);
}

// Both end hours belong to the window, so 22 to 06 is still open at 6 and shut at 7. A start above
// the end runs over midnight, equal hours open just that one hour, and 25 to 25 never opens
// because no hour of the day is 25.
TEST(HourWindow, Rules) {
    const struct {
        const char* start;
        const char* end;
        int hour;
        bool open;
    } cases[] = {
        {"22", "06", 23, true},  {"22", "06", 5, true},  {"22", "06", 6, true},
        {"22", "06", 12, false}, {"22", "06", 7, false}, {"25", "25", 0, false},
        {"25", "25", 23, false}, {"10", "10", 10, true}, {"10", "10", 9, false},
        {"10", "10", 11, false}, {"00", "23", 0, true},  {"00", "23", 23, true},
        {"xx", "02", 0, true},  // a text that is no number counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end + " at " + std::to_string(c.hour));
        EXPECT_EQ(INHOURWINDOW(c.start, c.end, c.hour), c.open);
    }
}

// A message as the directory holds it, with the fields the routing reads.
struct Msg {
    // Rows below fill these members by position or by name, so their order matters either way.
    // {'P', "QA3MEE", "", false, false, false, true, 1} reaches held only by spelling out use as
    // true on the way.
    char board = 'B';
    const char* to = "ALL";
    const char* tobbs = "";
    bool fwd = false;
    bool read = false;
    bool kill = false;
    bool use = true;
    char held = 0;
    // Callsigns stand here end to end, as in "QB7AAAQB2XYZ"; a message whose path holds the
    // partner's callsign is not sent to it again.
    const char* path = "";
};

DIRFILE record(const Msg& m) {
    DIRFILE d;
    d.MAILNUMBER = "10";
    d.SETBOARD = m.board;
    d.TOCALL = m.to;
    d.TOBBS = m.tobbs;
    d.FROMCALL = "QA1ABC";
    d.FWDFLAG = m.fwd;
    d.READFLAG = m.read;
    d.KILLFLAG = m.kill;
    d.DUSE = m.use;
    d.SMARK1 = m.held;
    d.FWDPATH = m.path;
    return d;
}

// The message's entry in the index, as the index loader makes it.
DIRNODE entry(const Msg& m) {
    DIRNODE n;
    // The index entry has no counterpart for fwd, held and path, so those members of Msg are lost
    // here.
    n.FNUMBER = "10";
    n.FBOARD = m.board;
    n.FTO = m.to;
    n.FTOBBS = m.tobbs;
    n.FREAD = m.read;
    n.FKILL = m.kill;
    n.FUSE = m.use;
    return n;
}

struct Partners {
    FWDPARTNER bull, byname, mail, unproven;
    Partners() {
        // The SSID is set here while the path and BBS rows hold the bare QB2XYZ, so those rows
        // pass only if the SSID plays no part in the match.
        bull.PARTNERCALL = "QB2XYZ-1";  // every bulletin, with exceptions
        bull.ATLIST = "@BULL$QB9ZZZ";
        bull.CALLLIST = "*QA2BAD";
        byname = bull;  // only what is addressed to listed stations
        // The entry is longer than the BBS name in the rows: QB5ABC, and even QB5, matches as the
        // start of it.
        byname.ATLIST = "@QB5ABCDEF@QB2XYZ";
        byname.CALLLIST = "#QA3MEE*QA2BAD";
        mail = bull;
        mail.ATLIST = "@MAIL@QB2XYZ";
        mail.CALLLIST = "";
        unproven = byname;  // a caller with its callsign, not shown to be it
        // Nothing else differs from byname, so a row with a different result for the two depends
        // on this flag alone.
        unproven.TAKESPRIVATE = false;
    }
};

// A message must be both wanted and routed. FWDFLAG, a # entry for its addressee or the partner's
// own @ entry makes it wanted; the lists then route it, with $ and * entries overruling the rest.
// {.tobbs = "JPN"} fails for bull because nothing wants it, although @BULL would route it. Read
// private mail stays behind, except mail to SYSOP.
TEST(Routing, IsFwdMsg) {
    const Partners p;
    const FWDPARTNER& bull = p.bull;
    const FWDPARTNER& byname = p.byname;
    const FWDPARTNER& mail = p.mail;
    const FWDPARTNER& unproven = p.unproven;

    const struct {
        const char* name;
        Msg msg;
        const FWDPARTNER& partner;
        bool go;
    } cases[] = {
        {"@BULL takes a bulletin", {.tobbs = "JPN", .fwd = true}, bull, true},
        {"not wanted without FWDFLAG or a # or @ entry", {.tobbs = "JPN"}, bull, false},
        {"$ entry excepts its BBS", {.tobbs = "QB9ZZZ", .fwd = true}, bull, false},
        {"* entry excepts its station", {.to = "QA2BAD", .tobbs = "JPN", .fwd = true}, bull, false},
        {"@BULL does not take private mail", {'P', "QA3MEE", "QB6", true}, bull, false},
        {"@MAIL takes private mail", {'P', "QA3MEE", "QB6", true}, mail, true},
        {"@ entry routes its BBS", {.tobbs = "QB5ABC", .fwd = true}, byname, true},
        {"a BBS that is the start of a listed entry matches",
         {.tobbs = "QB5", .fwd = true},
         byname,
         true},
        {"an unlisted BBS is not routed", {.tobbs = "QB6", .fwd = true}, byname, false},
        {"# entry wants and routes its station", {'P', "QA3MEE"}, byname, true},
        {"* beats # and @", {.to = "QA2BAD", .tobbs = "QB5ABC", .fwd = true}, byname, false},
        {"read private mail stays", {'P', "QA3MEE", "", false, true}, byname, false},
        {"read mail to SYSOP goes on", {'P', "SYSOP", "QB2XYZ", false, true}, mail, true},
        {"killed", {'P', "QA3MEE", "", false, false, true}, byname, false},
        {"not in use", {'P', "QA3MEE", "", false, false, false, false}, byname, false},
        {"held", {'P', "QA3MEE", "", false, false, false, true, 1}, byname, false},
        {"been there", {.board = 'P', .to = "QA3MEE", .path = "QB7AAAQB2XYZ"}, byname, false},
        {"the partner's own @ entry wants what is addressed to it",
         {.tobbs = "QB2XYZ"},
         byname,
         true},
        {"private mail waits for the partner itself", {'P', "QA3MEE"}, unproven, false},
        {"bulletins go to whoever has its callsign",
         {.tobbs = "QB5ABC", .fwd = true},
         unproven,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ISFWDMSG(record(c.msg), c.partner), c.go);
        // The searches skip what the index rules out: never a message that goes.
        if (c.go) {
            // Checked in one direction only: the index may let through a message that the record
            // then rejects.
            EXPECT_TRUE(MAYBEFWDMSG(entry(c.msg), c.partner));
        }
    }
}

// What the index alone decides: routing, read private mail, killed and
// free entries; what needs the record (FWDFLAG, the hold mark, the path)
// is left to ISFWDMSG.
TEST(Routing, TheIndexRulesOutWhatItsFieldsDecide) {
    const Partners p;
    const struct {
        const char* name;
        Msg msg;
        const FWDPARTNER& partner;
        // False is final and spares reading the record; true only means that the record has to
        // decide.
        bool maybe;
    } cases[] = {
        {"$ entry excepts its BBS", {.tobbs = "QB9ZZZ", .fwd = true}, p.bull, false},
        {"* entry excepts its station", {.to = "QA2BAD", .tobbs = "JPN"}, p.bull, false},
        {"@BULL does not take private mail", {'P', "QA3MEE", "QB6", true}, p.bull, false},
        {"an unlisted BBS is not routed", {.tobbs = "QB6", .fwd = true}, p.byname, false},
        {"read private mail stays", {'P', "QA3MEE", "", false, true}, p.byname, false},
        {"killed", {'P', "QA3MEE", "", false, false, true}, p.byname, false},
        {"not in use", {'P', "QA3MEE", "", false, false, false, false}, p.byname, false},
        {"FWDFLAG is in the record only", {.tobbs = "JPN"}, p.bull, true},
        {"the hold mark is in the record only",
         {'P', "QA3MEE", "", false, false, false, true, 1},
         p.byname,
         true},
        {"the path is in the record only",
         {.board = 'P', .to = "QA3MEE", .path = "QB2XYZ"},
         p.byname,
         true},
        {"private mail waits for the partner itself", {'P', "QA3MEE"}, p.unproven, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The held message and the one with QB2XYZ in its path come out true here, yet ISFWDMSG
        // refuses such messages once it sees the record.
        EXPECT_EQ(MAYBEFWDMSG(entry(c.msg), c.partner), c.maybe);
    }
}

// The first argument is cut to nine characters, mark included, and then looked for anywhere in the
// list. "#QA1ABC-12345" becomes "#QA1ABC-1" and is found; "@QB" is found as the start of
// "@QB2XYZ", so a short name matches longer entries.
TEST(Routing, InListCutsToNineCharacters) {
    EXPECT_TRUE(INLIST("#QA1ABC-12345", "#QA1ABC-1"));
    EXPECT_TRUE(INLIST("@QB", "@QB2XYZ"));
    EXPECT_FALSE(INLIST("@QB3", "@QB2XYZ"));
}

}  // namespace
}  // namespace sola
