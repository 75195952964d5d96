// The Telnet / COM-PORT-OPTION framing: received streams split into data and
// events, bytes built for sending, and answers to option requests.
#include "platform/serial/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace sola::platform::telnet {
namespace {

// Takes ints so that characters, command constants and hex values can share one braced list; each
// is cut to its low eight bits.
Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
    return out;
}

// Only the number of events is compared here; their kind, verb and payload are checked in the
// tests further down.
struct DecodeCase {
    const char* name;
    Bytes in;
    bool strip_cr_nul;
    Bytes data;
    std::size_t events;
};

TEST(TelnetDecoder, DataAndCommandsApart) {
    const DecodeCase cases[] = {
        {"plain", B({'a', 0, '\r', 'b'}), false, B({'a', 0, '\r', 'b'}), 0},
        {"doubled FF is one byte", B({0xFF, 0xFF, 'x'}), false, B({0xFF, 'x'}), 0},
        {"CR NUL kept when binary", B({'\r', 0, 'a'}), false, B({'\r', 0, 'a'}), 0},
        {"CR NUL stripped when not binary", B({'\r', 0, 'a'}), true, B({'\r', 'a'}), 0},
        {"NUL not after CR kept", B({0, 'a', 0}), true, B({0, 'a', 0}), 0},
        {"CR CR NUL", B({'\r', '\r', 0}), true, B({'\r', '\r'}), 0},
        {"option between data", B({'a', IAC, WILL, 44, 'b'}), false, B({'a', 'b'}), 1},
        {"NOP", B({IAC, NOP, 'z'}), false, B({'z'}), 1},
        {"subneg", B({IAC, SB, 44, 107, 0x30, IAC, SE, 'q'}), false, B({'q'}), 1},
    };
    for (const auto& c : cases) {
        // A fresh decoder for each case, so that a CR or half a command left by one case cannot
        // change how the next is read.
        Decoder d;
        d.set_strip_cr_nul(c.strip_cr_nul);
        Bytes data;
        std::vector<Event> ev;
        d.decode(c.in, data, ev);
        EXPECT_EQ(data, c.data) << c.name;
        EXPECT_EQ(ev.size(), c.events) << c.name;
    }
}

TEST(TelnetDecoder, SubnegUndoublesFFAndSurvivesAnySplit) {
    // SET-BAUDRATE reply with an FF inside the value, then data.
    const Bytes wire = B({'x', IAC, SB, 44, 101, 0, 0, IAC, IAC, 0x80, IAC, SE, 'y', IAC, IAC});
    // Both ends are included, so one of the two calls gets an empty span at split 0 and at split
    // 15. Split 8 falls between the two FFs of the baud value and split 14 between the two at the
    // end: the decoder must remember a lone IAC from one call to the next. Output is appended, so
    // data and ev hold the result of both calls.
    for (std::size_t split = 0; split <= wire.size(); ++split) {
        Decoder d;
        Bytes data;
        std::vector<Event> ev;
        d.decode(std::span(wire).first(split), data, ev);
        d.decode(std::span(wire).subspan(split), data, ev);
        ASSERT_EQ(ev.size(), 1u) << split;
        EXPECT_EQ(ev[0].kind, Event::Kind::Subneg);
        EXPECT_EQ(ev[0].option, 44);
        // The option number is held apart, so the payload starts at the sub-command 101.
        EXPECT_EQ(ev[0].payload, B({101, 0, 0, 0xFF, 0x80})) << split;
        EXPECT_EQ(data, B({'x', 'y', 0xFF})) << split;
    }
}

TEST(TelnetDecoder, EventsCarryVerbOptionAndPosition) {
    Decoder d;
    Bytes data;
    std::vector<Event> ev;
    d.decode(B({'a', 'b', IAC, DO, 0, 'c', IAC, DONT, 1}), data, ev);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, Event::Kind::Option);
    EXPECT_EQ(ev[0].verb, DO);
    EXPECT_EQ(ev[0].option, 0);
    // The position counts data bytes delivered before the event, not bytes on the wire: the second
    // option starts at wire offset 6 but only a, b and c precede it, hence 3 below.
    EXPECT_EQ(ev[0].at, 2u);
    EXPECT_EQ(ev[1].verb, DONT);
    EXPECT_EQ(ev[1].option, 1);
    EXPECT_EQ(ev[1].at, 3u);
}

TEST(TelnetDecoder, StopsAfterAnOptionSoTheRestCanBeReadDifferently) {
    Decoder d;
    const Bytes wire = B({'a', IAC, WONT, 0, '\r', 0, 'b'});
    Bytes data;
    std::vector<Event> ev;
    // The result is the input consumed: one data byte plus the three of the option, 4 in all. The
    // caller must pass the rest again from there.
    const std::size_t used = d.decode_to_option(wire, data, ev);
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(data, B({'a'}));
    d.set_strip_cr_nul(true);
    // All 3 remaining bytes count as used although the NUL is dropped and only two reach data.
    EXPECT_EQ(d.decode_to_option(std::span(wire).subspan(used), data, ev), 3u);
    EXPECT_EQ(data, B({'a', '\r', 'b'}));
}

TEST(TelnetDecoder, OverlongSubnegIsCut) {
    Decoder d;
    Bytes in = B({IAC, SB, 44, 0});
    // With the 0 before them, 5001 payload bytes arrive. What exceeds the limit is dropped, but
    // the decoder still looks for IAC SE, so the k after it is data again.
    in.insert(in.end(), 5000, 'A');
    in.insert(in.end(), {IAC, SE, 'k'});
    Bytes data;
    std::vector<Event> ev;
    d.decode(in, data, ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].payload.size(), Decoder::MAX_SUBNEG);
    EXPECT_EQ(data, B({'k'}));
}

TEST(TelnetEncoder, WireBytes) {
    Bytes out;
    encode_data(B({'a', 0xFF, '\r', 0}), out);
    EXPECT_EQ(out, B({'a', 0xFF, 0xFF, '\r', 0}));

    out.clear();
    encode_data(B({'\r', 'x'}), out, true);
    EXPECT_EQ(out, B({'\r', 0, 'x'}));

    out.clear();
    encode_option(WILL, OPT_COMPORT, out);
    EXPECT_EQ(out, B({0xFF, 0xFB, 0x2C}));

    out.clear();
    // 9600 is 2580h, sent as four bytes with the highest first: 00 00 25 80.
    encode_comport(cpo::SET_BAUDRATE, baud_value(9600), out);
    EXPECT_EQ(out, B({0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0}));

    out.clear();
    // A value of FF is doubled inside the subnegotiation too, otherwise it would read as the start
    // of the closing IAC SE.
    encode_comport(cpo::SET_MODEMSTATE_MASK, 0xFF, out);
    EXPECT_EQ(out, B({0xFF, 0xFA, 0x2C, 0x0B, 0xFF, 0xFF, 0xFF, 0xF0}));

    EXPECT_EQ(baud_from_value(B({0, 0, 0x25, 0x80})), 9600u);
}

TEST(TelnetOptions, AnswersOnlyStateChanges) {
    Options o;
    // Allowing matters only for options the other side proposes; OPT_COMPORT is not listed, as our
    // own request is enough for its DO to be accepted.
    o.allow_local(OPT_BINARY);
    o.allow_remote(OPT_BINARY);
    Bytes out;

    o.request_local(OPT_COMPORT, out);
    o.request_local(OPT_COMPORT, out);  // already asked: nothing more
    EXPECT_EQ(out, B({IAC, WILL, 44}));
    out.clear();
    o.receive(DO, OPT_COMPORT, out);  // the answer: agreed, no reply
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(o.local(OPT_COMPORT));

    o.receive(DO, OPT_BINARY, out);  // allowed, not asked: agree once
    o.receive(DO, OPT_BINARY, out);  // a repeat changes nothing
    EXPECT_EQ(out, B({IAC, WILL, 0}));
    out.clear();

    o.receive(WILL, OPT_SGA, out);  // not allowed: refuse
    EXPECT_EQ(out, B({IAC, DONT, 3}));
    EXPECT_FALSE(o.remote(OPT_SGA));
    out.clear();
    o.receive(WONT, OPT_SGA, out);  // already off: silence
    EXPECT_TRUE(out.empty());

    o.request_remote(OPT_BINARY, out);
    // Drops the bytes of the request itself, so that the check below sees only what the WONT
    // caused.
    out.clear();
    o.receive(WONT, OPT_BINARY, out);  // refusal of our request: no reply
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(o.remote(OPT_BINARY));

    o.receive(DONT, OPT_COMPORT, out);  // switched off: confirm
    EXPECT_EQ(out, B({IAC, WONT, 44}));
    EXPECT_FALSE(o.local(OPT_COMPORT));
}

TEST(TelnetOptions, EndingOneOfOursSaysSoOnlyWhenItWasOnOrAsked) {
    Options o;
    Bytes out;
    o.end_local(OPT_ECHO, out);  // off already: nothing
    EXPECT_TRUE(out.empty());
    o.request_local(OPT_ECHO, out);
    o.end_local(OPT_ECHO, out);  // asked, not answered: taken back
    // The buffer was not cleared in between, so it shows the request followed by its withdrawal.
    EXPECT_EQ(out, B({IAC, WILL, 1, IAC, WONT, 1}));
    out.clear();
    o.receive(DO, OPT_ECHO, out);  // a late agreement to what we took back: refused
    EXPECT_EQ(out, B({IAC, WONT, 1}));
    out.clear();
    o.request_local(OPT_ECHO, out);
    o.receive(DO, OPT_ECHO, out);
    // This time the option was agreed and on, and ending it sends the same single WONT.
    o.end_local(OPT_ECHO, out);
    EXPECT_EQ(out, B({IAC, WILL, 1, IAC, WONT, 1}));
    EXPECT_FALSE(o.local(OPT_ECHO));
}

}  // namespace
}  // namespace sola::platform::telnet
