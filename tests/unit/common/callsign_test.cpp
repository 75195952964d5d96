// Callsigns from connect reports, the plausibility test, the permitted list.
#include "common/callsign.h"

#include <gtest/gtest.h>

#include "common/soladef.h"

namespace sola {
namespace {

TEST(Callsign, FromTheConnectReport) {
    struct Case {
        const char* line;
        const char* call;
        const char* ssid;
    } cases[] = {
        {"*** CONNECTED to qa1abc-2 VIA relay", "QA1ABC", "QA1ABC-2"},
        {"*** CONNECTED to QA1ABC", "QA1ABC", "QA1ABC"},
        {"qa1abc-15", "QA1ABC", "QA1ABC-15"},
        {"*** CONNECTED to QA1ABCDEF-10", "QA1ABC", "QA1ABCDEF"},  // cut to 6 and 9
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MAKEUPCALLSIGN(c.line), c.call) << c.line;
        EXPECT_EQ(MAKEUPCALLSSID(c.line), c.ssid) << c.line;
    }
}

TEST(Callsign, PlausibilityTest) {
    struct Case {
        const char* call;
        bool ok;
        const char* why;
    } cases[] = {
        {"QA1ABC", true, ""},
        {"Q1ABC", true, "digit in the second place"},
        {"QA1ABCXYZ", true, "only six characters count"},
        {"ABCDEF", false, "no digit in place 2 or 3"},
        {"QA1", false, "shorter than four"},
        {"QA1234", false, "no letter after the third place"},
        {"QA1QSL", false, "Q-code at places 4 to 6"},
        {"Q1QSLA", false, "Q-code at places 3 to 5"},
        {"QA1QRX", false, "QR Q-code"},
        {"QA1QTH", false, "QT Q-code"},
        {"QA1QAB", true, "QA is no Q-code"},
        {"QA1SOS", false, "SOS"},
        {"QA1OSO", false, "OSO"},
        {"QA1XXX", false, "XXX"},
        {"QA1A", true, "four characters with a suffix letter"},
        {"QA12A3", true, "one letter after the third place is enough"},
    };
    for (const auto& c : cases) EXPECT_EQ(CHECKCALLSIGN(c.call), c.ok) << c.call << ": " << c.why;
}

TEST(Callsign, PermittedListOfThePort) {
    INITSOLADEF();
    CN = 1;
    GCALL[1] = "QA1ABC QB2XYZ-1 ";
    GCALL[2].clear();
    struct Case {
        int port;
        const char* call;
        bool ok;
    } cases[] = {
        {1, "QA1ABC ", true},     // listed, no SSID
        {1, "QA1ABC-2 ", false},  // the same call with an SSID is another station
        {1, "QA1XYZ ", false},    // not listed
        {1, "A1ABC ", false},     // the tail of a listed call is another station
        {1, "QB2XYZ-1 ", true},   // listed second, with its SSID
        {1, "B2XYZ-1 ", false},  {1, "QB2XYZ ", false},
        {2, "QA1XYZ-3 ", true},  // an empty list lets everyone in
    };
    for (const auto& c : cases) {
        CN = static_cast<std::uint8_t>(c.port);
        EXPECT_EQ(GCALLCHECK(c.call), c.ok) << "port " << c.port << " '" << c.call << "'";
    }
    INITSOLADEF();
}

}  // namespace
}  // namespace sola
