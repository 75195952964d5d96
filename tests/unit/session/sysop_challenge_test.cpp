// The sysop's secret looked up by callsign, and what counts as an answer.
#include "server/session/sysop_challenge.h"

#include <gtest/gtest.h>

namespace sola {
namespace {

TEST(SysopChallenge, TheSecretOfACallsign) {
    const std::string keys =
        "; the sysops' secrets\r\n"
        "JA1SYS  Open-Sesame-1 \r\n"
        "ja2sys\tsecond secret\n"
        "JA3SYS\r\n"
        "JA1SY wrong-one\r\n";
    const struct {
        const char* call;
        const char* secret;
    } cases[] = {
        {"JA1SYS", "Open-Sesame-1"},  // blanks around it are not part of it
        {"JA2SYS", "second secret"},  // inside it they are; any case of the callsign
        {"JA3SYS", ""},               // a callsign alone has none
        {"JA1S", ""},
        {"JA4SYS", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SECRETOF(keys, c.call), c.secret) << c.call;
}

TEST(SysopChallenge, AnAnswerHoldsTheCharactersInOrder) {
    const std::string secret = "ABCDEFGHIJ";
    const std::vector<std::size_t> places = {3, 1, 10, 5, 5};
    const struct {
        const char* answer;
        bool right;
    } cases[] = {
        {"CAJEE", true},  {"xx CAJEE yy", true},  // hidden among other characters
        {"cajee", false}, {"CAJE", false},       {"CA JEE", false}, {"EEJAC", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ANSWERS(c.answer, secret, places), c.right) << c.answer;
    EXPECT_FALSE(ANSWERS("", secret, {}));
    EXPECT_FALSE(ANSWERS("A", secret, {11})) << "a place beyond the secret";
}

}  // namespace
}  // namespace sola
