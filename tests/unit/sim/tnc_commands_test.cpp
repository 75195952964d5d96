// The simulated TNC's command mode: the answers a BBS reads back, the line
// editing, the beacon's pass character, and what RESTART and RESET keep.
#include <gtest/gtest.h>

#include "tnc_fixture.h"

namespace sola::sim {
namespace {

// Both fields are C strings, so a row can hold control bytes such as 08h or 18h but no NUL, which
// would cut the string short.
struct Case {
    const char* typed;
    const char* shown;
};

class CommandAnswers : public ::testing::TestWithParam<Case> {};

// Each row gets an Air and a TNC of its own, so a setting changed by one row cannot reach the
// next. The fixture has already turned echo off and drained the output, so the text compared is
// the answers and prompts alone.
TEST_P(CommandAnswers, ShowsTheTnc2Answer) {
    Air air;
    auto tnc = air.tnc("JA1BBS");
    air.type(*tnc, GetParam().typed);
    EXPECT_EQ(air.shown(*tnc), GetParam().shown);
}

// A row with two commands reads back what the first one stored: FRACK 99 answers with the old
// value 3, then FRACK alone shows the limit 15. PACLEN $FF is shown in hex again, while an
// oversized decimal is shown as 255. With AUTOLF OFF the change itself is still answered with CR
// LF; only the next answer ends in a bare CR.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandAnswers,
    ::testing::Values(
        Case{"CONOK OFF\r", "CONOK was ON\r\ncmd:"},  //
        Case{"cono\r", "CONOK ON\r\ncmd:"},           // abbreviation, lower case
        Case{"CONOK MAYBE\r", "?bad\r\ncmd:"},        //
        Case{"MYCALL JA1XYZ-2\r", "MYCALL was JA1BBS\r\ncmd:"},
        Case{"MYCALL 1234567\r", "?callsign\r\ncmd:"},  //
        Case{"DA\r", "?clock not set\r\ncmd:"},         //
        Case{"DA 2612201030\rDA\r", "cmd:DAYTIME 20-Dec-26 10:30:00\r\ncmd:"},
        Case{"DA 2613201030\r", "?bad\r\ncmd:"},  // month 13
        Case{"FOOBAR\r", "?EH\r\ncmd:"},          //
        Case{"RE\r", "?EH\r\ncmd:"},              // too short for any word
        Case{"C\r", "Link state is: DISCONNECTED\r\ncmd:"},
        Case{"C JA2BBS VIA\r", "?VIA\r\ncmd:"},  //
        Case{"C JA2BBS V A B C D E F G H I\r", "?too many\r\ncmd:"},
        Case{"D\r", "?not while disconnected\r\ncmd:"},  //
        Case{"\r", "cmd:"},                              // a bare CR reprints the prompt
        Case{"AUTOLF OFF\rFRACK\r", "AUTOLF was ON\r\ncmd:FRACK 3\rcmd:"},
        Case{"PACLEN $FF\rPACLEN\r", "PACLEN was 128\r\ncmd:PACLEN $FF\r\ncmd:"},
        Case{"TXD 30\r", "TXDELAY was 33\r\ncmd:"},  // another parameter, accepted
        // Beyond its range a value is taken as the nearest end.
        Case{"BEACON EVERY 922337203685478\rBEACON\r",
             "BEACON was EVERY 0\r\ncmd:BEACON EVERY 250\r\ncmd:"},
        Case{"B a 3\rB\r", "BEACON was EVERY 0\r\ncmd:BEACON AFTER 3\r\ncmd:"},
        Case{"BEACON SOMETIMES 3\r", "?bad\r\ncmd:"}, Case{"BEACON EVERY\r", "?bad\r\ncmd:"},
        Case{"PACT AFTER 99999\rPACT\r", "PACTIME was AFTER 10\r\ncmd:PACTIME AFTER 250\r\ncmd:"},
        Case{"FRACK 99\rFRACK\r", "FRACK was 3\r\ncmd:FRACK 15\r\ncmd:"},
        Case{"MAXF 0\rMAXF\r", "MAXFRAME was 4\r\ncmd:MAXFRAME 1\r\ncmd:"},
        Case{"PACLEN 99999999999999999999\rP\r", "PACLEN was 128\r\ncmd:PACLEN 255\r\ncmd:"},
        Case{"PASS $1FF\rPASS\r", "PASS was $16\r\ncmd:PASS $FF\r\ncmd:"},
        Case{"CMDTIME 12x\r", "?bad\r\ncmd:"},
        Case{"CONOX\bK\r", "CONOK ON\r\ncmd:"},  // backspace edits the line
        Case{"XYZ\x18"
             "CONOK\r",
             "CONOK ON\r\ncmd:"},            // Ctrl-X drops the line
        Case{"CONOK OF\x03", "\r\ncmd:"}));  // Ctrl-C: a fresh prompt

TEST(CommandMode, EchoesWhatTheHostTypes) {
    Air air;
    // With echo asked for, the fixture does not type its ECHO OFF, so the TNC keeps its start
    // setting.
    auto tnc = air.tnc("JA1BBS", /*echo=*/true);
    air.type(*tnc, "E\r");
    EXPECT_EQ(air.shown(*tnc), "E\r\nECHO ON\r\ncmd:");
    // The line that turns echo off is itself still echoed, as echo is on while it is typed; CONOK
    // after it shows only its answer.
    air.type(*tnc, "ECHO OFF\rCONOK\r");
    EXPECT_EQ(air.shown(*tnc), "ECHO OFF\r\nECHO was ON\r\ncmd:CONOK ON\r\ncmd:");
}

TEST(CommandMode, PassCharacterKeepsTheCrInsideTheBeacon) {
    Air air;
    auto tnc = air.tnc("JA1BBS");
    // 16h makes the CR after it part of the text and is not stored itself; the second CR ends the
    // command.
    air.type(*tnc, "BT <JA1BBS SOLA> Mail For:\x16\r none\r");
    EXPECT_EQ(tnc->btext(), "<JA1BBS SOLA> Mail For:\r none");
    EXPECT_EQ(air.shown(*tnc), "cmd:");
    air.type(*tnc, "BT\r");
    EXPECT_EQ(air.shown(*tnc), "BTEXT <JA1BBS SOLA> Mail For:\r none\r\ncmd:");
}

TEST(CommandMode, BeaconGoesOutWhenSetAndThenEveryPeriod) {
    Air air;
    auto tnc = air.tnc("JA1BBS");
    air.type(*tnc, "BT <JA1BBS SOLA> Mail For:\x16\r none\rUNPROTO CQ VIA JA1DIG\r");
    air.type(*tnc, "BEACON EVERY 1\r");
    // Of the UNPROTO setting only the digipeater path shows up here: the frame is addressed to
    // BEACON, not to CQ.
    const std::string beacon = "JA1BBS>BEACON,JA1DIG:<JA1BBS SOLA> Mail For:\r none";
    EXPECT_EQ(air.radio.heard(), std::vector<std::string>{beacon});
    // The period counts in units of 10 s, so EVERY 1 is due at 10,000 ms: still one beacon at
    // 9,900, a second by 10,100. The list of frames heard keeps growing, so sizes are totals.
    air.pass(9'900);
    EXPECT_EQ(air.radio.heard().size(), 1u);
    air.pass(200);
    EXPECT_EQ(air.radio.heard(), std::vector<std::string>(2, beacon));
    air.type(*tnc, "BEACON EVERY 0\r");
    air.pass(30'000);
    EXPECT_EQ(air.radio.heard().size(), 2u);
}

// A period far beyond the TNC-2's range once overflowed the timer, and the
// beacon went out on every turn: a transmitter keyed without pause.
TEST(CommandMode, HugeBeaconPeriodSendsOneBeacon) {
    Air air;
    auto tnc = air.tnc("JA1BBS");
    // In milliseconds this period would be 9,223,372,036,854,780,000, just above the largest
    // signed 64-bit number. Taken as 250 it is 2,500 s.
    air.type(*tnc, "BT hello\rBEACON EVERY 922337203685478\r");
    // 300 turns of 10 ms make only 3 s, so any second beacon is wrong.
    for (int i = 0; i < 300; ++i) air.pass(10);
    EXPECT_EQ(air.radio.heard().size(), 1u);
}

TEST(CommandMode, RestartKeepsSettingsAndResetRestoresThem) {
    Air air;
    auto tnc = air.tnc("JA1BBS");
    air.type(*tnc, "CONOK OFF\rMYCALL JA9ZZZ\rBT hello\rDA 2612201030\r");
    // Drops the answers to the set-up, so that the banner below holds only what RESTART prints.
    air.shown(*tnc);

    air.type(*tnc, "RESTART\r");
    const std::string banner = air.shown(*tnc);
    EXPECT_TRUE(banner.ends_with("cmd:")) << banner;
    EXPECT_NE(banner.find("tncsim"), std::string::npos) << banner;
    EXPECT_EQ(tnc->param("CONOK"), "OFF");
    EXPECT_EQ(tnc->callsign(), "JA9ZZZ");
    EXPECT_EQ(tnc->btext(), "hello");
    air.type(*tnc, "DA\r");
    EXPECT_EQ(air.shown(*tnc), "?clock not set\r\ncmd:");  // the clock does not survive

    air.type(*tnc, "RESET\r");
    air.shown(*tnc);
    EXPECT_EQ(tnc->param("CONOK"), "ON");
    // The fixture had switched echo off, so ON here comes from RESET.
    EXPECT_EQ(tnc->param("ECHO"), "ON");
    EXPECT_EQ(tnc->callsign(), "JA1BBS");
    EXPECT_EQ(tnc->btext(), "");
}

}  // namespace
}  // namespace sola::sim
