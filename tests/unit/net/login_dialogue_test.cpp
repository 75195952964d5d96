// The login dialogue as a caller meets it: the prompts, typed-ahead lines
// (FBB sends its whole V line at once), the limit of tries, a line too
// long, and what reaches the BBS once the login is over.
#include "net/login_dialogue.h"

#include <gtest/gtest.h>

namespace sola::net {
namespace {

using State = LoginDialogue::State;

// Replies and state must depend on the bytes alone, not on how the reads cut them. The callsign is
// trimmed and put in upper case with its "-1" kept, and stays empty until its line end arrives.
TEST(LoginDialogue, PromptsAndTypedAheadLines) {
    const struct {
        const char* name;
        std::vector<std::string> reads;
        std::string replies;
        State state;
        std::string call;
    } cases[] = {
        {"one line at a time", {"ja1abc\r", "pw\r"}, "Password :", State::Checking, "JA1ABC"},
        {"FBB's V line in one write", {"JA1ABC\rpw\r"}, "Password :", State::Checking, "JA1ABC"},
        {"cut anywhere", {"JA", "1ABC", "\rp", "w", "\r"}, "Password :", State::Checking, "JA1ABC"},
        {"blanks around the callsign", {" ja1abc-1 \r"}, "Password :", State::Password, "JA1ABC-1"},
        {"an empty line asks again",
         {"\r\rJA1ABC\r"},
         "Callsign :Callsign :Password :",
         State::Password,
         "JA1ABC"},
        {"no line end yet", {"JA1ABC"}, "", State::Callsign, ""},
    };
    for (const auto& c : cases) {
        LoginDialogue d;
        // The first prompt comes from start(), so the expected replies hold only what feed() adds.
        EXPECT_EQ(d.start(), "Callsign :");
        std::string replies;
        for (const std::string& r : c.reads) replies += d.feed(r);
        EXPECT_EQ(replies, c.replies) << c.name;
        EXPECT_EQ(d.state(), c.state) << c.name;
        EXPECT_EQ(d.call(), c.call) << c.name;
    }
}

TEST(LoginDialogue, GivesThePasswordOnceAndTheRestToTheBbs) {
    LoginDialogue d;
    d.feed("JA1ABC\r pass word \r[FBB-7.0.11-AB1FHMRX$]\r");
    ASSERT_EQ(d.state(), State::Checking);
    // Taking the password also clears it, so the second call returns an empty string.
    EXPECT_EQ(d.take_password(), " pass word ") << "blanks belong to the password";
    EXPECT_EQ(d.take_password(), "");
    EXPECT_EQ(d.take_ahead(), "") << "nothing reaches the BBS before the login is good";
    EXPECT_EQ(d.feed("more\r"), "");
    // Success answers with a bare CR and releases the held bytes. What arrived during the check
    // follows what was typed ahead before it, in the order received.
    EXPECT_EQ(d.checked(true), "\r");
    EXPECT_EQ(d.state(), State::Accepted);
    EXPECT_EQ(d.take_ahead(), "[FBB-7.0.11-AB1FHMRX$]\rmore\r");
}

TEST(LoginDialogue, ThreeTriesThenClosed) {
    LoginDialogue d;
    d.feed("JA1ABC\rone\r");
    EXPECT_EQ(d.checked(false), "Invalid callsign or password\rCallsign :");
    EXPECT_EQ(d.state(), State::Callsign);
    // The next try typed ahead while the check ran is taken at once.
    d.feed("JA1ABC\r");
    // Only "two" completes the current try. The callsign and password after it are held while the
    // check runs, so no prompt is sent yet.
    EXPECT_EQ(d.feed("two\rJA1ABC\rthree\r"), "");
    EXPECT_EQ(d.state(), State::Checking);
    EXPECT_EQ(d.take_password(), "two");
    // The failure sends a new callsign prompt, then works through the held lines: JA1ABC brings
    // the password prompt and "three" starts the next check without another feed().
    EXPECT_EQ(d.checked(false), "Invalid callsign or password\rCallsign :Password :");
    EXPECT_EQ(d.take_password(), "three");
    // The third failure closes the dialogue, so no callsign prompt follows the message.
    EXPECT_EQ(d.checked(false), "Invalid callsign or password\r");
    EXPECT_EQ(d.state(), State::Closed);
    EXPECT_EQ(d.failures(), 3);
    EXPECT_EQ(d.feed("JA1ABC\r"), "") << "a closed login takes nothing";

    LoginDialogue blocked;
    blocked.feed("JA1ABC\rone\r");
    // A false second argument closes the login at the first failure, although two tries would be
    // left.
    EXPECT_EQ(blocked.checked(false, false), "Invalid callsign or password\r")
        << "no other try for a blocked address";
    EXPECT_EQ(blocked.state(), State::Closed);
    // This is the dialogue closed by its third failure: even a good result arriving now gets no
    // reply.
    EXPECT_EQ(d.checked(true), "") << "nor a late check";
}

TEST(LoginDialogue, ALineTooLongEndsTheLogin) {
    // The limit counts the bytes before the CR, so 80 and a CR pass. The 81st byte closes the
    // login without waiting for a line end. Bytes typed ahead after the password have their own
    // limit, MAX_AHEAD.
    const std::string longest(LoginDialogue::MAX_LINE, 'x');
    const struct {
        const char* name;
        std::string text;
        bool closed;
    } cases[] = {
        {"a callsign line of 80 bytes", longest + "\r", false},
        {"81 bytes with its end", longest + "x\r", true},
        {"81 bytes and no end yet", longest + "x", true},
        {"a password line too long", "JA1ABC\r" + longest + "x\r", true},
        {"too much typed ahead", "JA1ABC\rpw\r" + std::string(LoginDialogue::MAX_AHEAD + 1, 'x'),
         true},
    };
    for (const auto& c : cases) {
        LoginDialogue d;
        const std::string reply = d.feed(c.text);
        EXPECT_EQ(d.state() == State::Closed, c.closed) << c.name;
        EXPECT_EQ(d.too_long(), c.closed) << c.name;
        if (c.closed) {
            // Only the end is compared, because a prompt for an earlier line in the same feed()
            // can come first, such as "Password :" after JA1ABC.
            EXPECT_TRUE(reply.ends_with("Line too long\r")) << c.name;
        }
    }
}

}  // namespace
}  // namespace sola::net
