// tncsim as a BBS meets it: over RFC 2217 (negotiation, settings, modem
// lines, 0xFF and CR NUL), through the caller port (the callsign dialogue
// and the UTF-8 option), and the exact sequence the server sends when a
// port starts and when a caller logs out, guard times included.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/encoding.h"
#include "platform/serial/telnet_codec.h"
#include "support/tncsim_client.h"

namespace sola::e2e {
namespace {

namespace tn = platform::telnet;
namespace cpo = platform::telnet::cpo;

void pause_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The BBS's end of one simulated TNC: a plain RFC 2217 client that keeps
// the data, the modem-state notices and the other COM-PORT answers apart.
class BbsPort {
  public:
    explicit BbsPort(int port, bool binary = true) : link_(port) {
        link_.wait_for(std::string{char(tn::IAC), char(tn::DO), char(tn::OPT_COMPORT)}, 5000);
        offer_ = link_.received();
        std::string answer = {char(tn::IAC), char(tn::WILL), char(tn::OPT_COMPORT)};
        const char yes_do = char(binary ? tn::DO : tn::DONT);
        const char yes_will = char(binary ? tn::WILL : tn::WONT);
        answer += {char(tn::IAC), yes_do,   char(tn::OPT_BINARY),
                   char(tn::IAC), yes_will, char(tn::OPT_BINARY)};
        link_.send(answer);
    }

    void send(std::string_view data) {
        tn::Bytes wire;
        tn::encode_data(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                        wire);
        link_.send(std::string(wire.begin(), wire.end()));
    }
    void raw(std::string_view bytes) { link_.send(bytes); }
    void comport(std::uint8_t cmd, std::vector<std::uint8_t> value) {
        tn::Bytes wire;
        tn::encode_comport(cmd, value, wire);
        link_.send(std::string(wire.begin(), wire.end()));
    }

    // Waits until the data holds text; true when it came.
    bool wait_data(std::string_view text, int timeout_ms = 5000) {
        for (int waited = 0; data_.find(text) == std::string::npos; waited += 20) {
            if (waited >= timeout_ms) return false;
            link_.read_for(20);
            decode();
        }
        return true;
    }
    // Waits until n modem notices have come.
    bool wait_notices(std::size_t n, int timeout_ms = 5000) {
        for (int waited = 0; notices_.size() < n; waited += 20) {
            if (waited >= timeout_ms) return false;
            link_.read_for(20);
            decode();
        }
        return true;
    }
    // The first answer to cmd after `from` answers of any kind.
    std::optional<tn::Bytes> wait_answer(std::uint8_t cmd, int timeout_ms = 5000) {
        for (int waited = 0;; waited += 20) {
            for (std::size_t i = 0; i < answers_.size(); ++i) {
                if (answers_[i].first == cmd + cpo::SERVER_OFFSET) {
                    tn::Bytes v = answers_[i].second;
                    answers_.erase(answers_.begin() + static_cast<long>(i));
                    return v;
                }
            }
            if (waited >= timeout_ms) return std::nullopt;
            link_.read_for(20);
            decode();
        }
    }
    std::string take_data() {
        decode();
        std::string r = std::move(data_);
        data_.clear();
        return r;
    }
    const std::string& offer() const { return offer_; }
    bool wait_closed(int timeout_ms) { return link_.wait_closed(timeout_ms); }
    const std::vector<std::uint8_t>& notices() const { return notices_; }

  private:
    void decode() {
        const std::string& all = link_.received();
        std::span<const std::uint8_t> fresh(
            reinterpret_cast<const std::uint8_t*>(all.data()) + used_, all.size() - used_);
        used_ = all.size();
        tn::Bytes data;
        std::vector<tn::Event> events;
        decoder_.decode(fresh, data, events);
        data_.append(data.begin(), data.end());
        for (const tn::Event& e : events) {
            if (e.kind != tn::Event::Kind::Subneg || e.option != tn::OPT_COMPORT ||
                e.payload.empty())
                continue;
            if (e.payload[0] == cpo::NOTIFY_MODEMSTATE + cpo::SERVER_OFFSET &&
                e.payload.size() == 2) {
                notices_.push_back(e.payload[1]);
            } else {
                answers_.emplace_back(e.payload[0],
                                      tn::Bytes(e.payload.begin() + 1, e.payload.end()));
            }
        }
    }

    TcpLink link_;
    tn::Decoder decoder_;
    std::size_t used_ = 0;
    std::string offer_;
    std::string data_;
    std::vector<std::uint8_t> notices_;
    std::vector<std::pair<std::uint8_t, tn::Bytes>> answers_;
};

constexpr std::uint8_t DSR_CTS = cpo::MODEM_DSR | cpo::MODEM_CTS;

TEST(TncSimPort, NegotiatesAndAnswersEverySettingWithTheValueInEffect) {
    TncSim sim({.tncs = {"JA1BBS"}});
    BbsPort bbs(sim.tnc_port("JA1BBS"));
    const std::string offer = bbs.offer();
    EXPECT_NE(offer.find("\xFF\xFB\x00"), std::string::npos) << "WILL BINARY";
    EXPECT_NE(offer.find("\xFF\xFD\x00"), std::string::npos) << "DO BINARY";
    ASSERT_TRUE(bbs.wait_notices(1));
    EXPECT_EQ(bbs.notices()[0], DSR_CTS) << "the forced notice once option 44 is agreed";

    struct Case {
        std::uint8_t cmd;
        std::vector<std::uint8_t> sent;
        std::vector<std::uint8_t> answer;
    };
    const std::vector<Case> cases = {
        {cpo::SET_BAUDRATE, {0, 0, 0x4B, 0}, {0, 0, 0x4B, 0}},  // 19200
        {cpo::SET_BAUDRATE, {0, 0, 0, 0}, {0, 0, 0x4B, 0}},     // a query gives the rate in effect
        {cpo::SET_DATASIZE, {8}, {8}},
        {cpo::SET_DATASIZE, {9}, {8}},  // not a data size: the one in effect
        {cpo::SET_PARITY, {1}, {1}},
        {cpo::SET_STOPSIZE, {1}, {1}},
        {cpo::SET_CONTROL, {cpo::CONTROL_FLOW_HARDWARE}, {cpo::CONTROL_FLOW_HARDWARE}},
        {cpo::SET_CONTROL, {cpo::CONTROL_FLOW_QUERY}, {cpo::CONTROL_FLOW_HARDWARE}},
        {cpo::SET_CONTROL, {cpo::CONTROL_DTR_ON}, {cpo::CONTROL_DTR_ON}},
        {cpo::SET_CONTROL, {cpo::CONTROL_DTR_QUERY}, {cpo::CONTROL_DTR_ON}},
        {cpo::SET_CONTROL, {cpo::CONTROL_RTS_ON}, {cpo::CONTROL_RTS_ON}},
        {cpo::PURGE_DATA, {cpo::PURGE_BOTH}, {cpo::PURGE_BOTH}},
        {cpo::SET_MODEMSTATE_MASK, {0xFF}, {0xFF}},
    };
    for (const Case& c : cases) {
        bbs.comport(c.cmd, c.sent);
        const auto got = bbs.wait_answer(c.cmd);
        ASSERT_TRUE(got.has_value()) << "no answer to command " << int(c.cmd);
        EXPECT_EQ(*got, tn::Bytes(c.answer.begin(), c.answer.end())) << "command " << int(c.cmd);
    }
    EXPECT_NE(sim.control("STATE JA1BBS").find("baud=19200"), std::string::npos);
}

// Nobody else on the host takes the TNC from the connected BBS: a second
// client is refused and logged while the first is there. A BBS that
// reconnects after its connection broke gets the port at once, and with
// --replace-client a new client takes it over from the old.
TEST(TncSimPort, SecondClientIsRefusedUnlessReplacingIsAllowed) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "--replace-client" : "default");
        TncSim sim({.tncs = {"JA1BBS"},
                    .args = replace ? std::vector<std::string>{"--replace-client"}
                                    : std::vector<std::string>{}});
        auto first = std::make_unique<BbsPort>(sim.tnc_port("JA1BBS"));
        ASSERT_TRUE(first->wait_notices(1));
        TcpLink second(sim.tnc_port("JA1BBS"));
        if (!replace) {
            EXPECT_TRUE(second.wait_closed(5000)) << "the second client was taken";
            EXPECT_EQ(second.received(), "") << "it heard nothing of the TNC";
            first->send("CONOK\r");
            EXPECT_TRUE(first->wait_data("CONOK ON\r\n")) << "the first lost the TNC";
            EXPECT_NE(sim.process().err().find("JA1BBS: refused a second client"),
                      std::string::npos)
                << sim.process().err();
            first.reset();  // the BBS's connection breaks; it comes back
        } else {
            ASSERT_TRUE(second.wait_for("\xFF\xFD\x2C", 5000));
            EXPECT_TRUE(first->wait_closed(5000));
        }
        BbsPort again(sim.tnc_port("JA1BBS"));
        ASSERT_TRUE(again.wait_notices(1));
        EXPECT_EQ(again.notices()[0], DSR_CTS) << "told the lines at once";
        again.send("CONOK\r");
        EXPECT_TRUE(again.wait_data("CONOK ON\r\n"));
    }
}

// Two BBSs on two simulated TNCs: one calls the other; carrier rises and
// falls on both channels with the change bits set, and 0xFF crosses the
// link in both directions.
TEST(TncSimPort, TncToTncLinkShowsOnCarrierAndCarriesFF) {
    TncSim sim({.tncs = {"JA1BBS", "JA2BBS"}});
    BbsPort a(sim.tnc_port("JA1BBS"));
    BbsPort b(sim.tnc_port("JA2BBS"));
    ASSERT_TRUE(a.wait_notices(1));
    ASSERT_TRUE(b.wait_notices(1));

    a.send("\x03");
    a.send("C JA2BBS\r");
    ASSERT_TRUE(a.wait_data("*** CONNECTED to JA2BBS\r\n"));
    ASSERT_TRUE(b.wait_data("*** CONNECTED to JA1BBS\r\n"));
    ASSERT_TRUE(a.wait_notices(2));
    ASSERT_TRUE(b.wait_notices(2));
    EXPECT_EQ(a.notices()[1], cpo::MODEM_CD | DSR_CTS | cpo::MODEM_DELTA_CD);
    EXPECT_EQ(b.notices()[1], cpo::MODEM_CD | DSR_CTS | cpo::MODEM_DELTA_CD);

    // Both ends go transparent, as the server does once a partner answers.
    for (BbsPort* p : {&a, &b}) {
        p->send("\x03");
        ASSERT_TRUE(p->wait_data("cmd:"));
        p->send("T\r");
    }
    pause_ms(100);
    a.take_data();
    b.take_data();
    a.send("x\xFFy\x03\r");
    EXPECT_TRUE(b.wait_data("x\xFFy\x03\r"));
    b.send("\xFF\xFF\r");
    EXPECT_TRUE(a.wait_data("\xFF\xFF\r"));

    sim.control("FAULT JA2BBS POWER OFF");
    ASSERT_TRUE(b.wait_notices(3));
    EXPECT_EQ(b.notices()[2], cpo::MODEM_DELTA_CD | cpo::MODEM_DELTA_DSR | cpo::MODEM_DELTA_CTS);
    ASSERT_TRUE(a.wait_data("*** retry count exceeded\r\n*** DISCONNECTED\r\n"));
    ASSERT_TRUE(a.wait_notices(3));
    EXPECT_EQ(a.notices()[2], DSR_CTS | cpo::MODEM_DELTA_CD);
}

TEST(TncSimPort, NonBinaryClientGetsCrNulAndMayUseIt) {
    TncSim sim({.tncs = {"JA1BBS"}});
    BbsPort bbs(sim.tnc_port("JA1BBS"), /*binary=*/false);
    ASSERT_TRUE(bbs.wait_notices(1));
    bbs.raw(std::string("CONOK\r\0", 7));
    EXPECT_TRUE(bbs.wait_data(std::string("CONOK ON\r\0\n", 11)));
    EXPECT_EQ(sim.control("FROMBBS JA1BBS"), "OK CONOK\\r");
}

TEST(TncSimCallers, CallerPortAsksForCallsignAndConvertsUtf8) {
    TncSim sim({.tncs = {"JA1BBS"}, .utf8 = true});
    BbsPort bbs(sim.tnc_port("JA1BBS"));
    Caller caller(sim.caller_port());
    ASSERT_TRUE(caller.wait_for("Callsign: "));
    caller.send_line("not a call");
    ASSERT_TRUE(caller.wait_for("Not a callsign.\r\nCallsign: "));
    caller.send_line("ja1abc");
    ASSERT_TRUE(caller.wait_for("TNCs: JA1BBS\r\nConnect to: "));
    caller.send_line("JA1BBS VIA JA1DIG");
    ASSERT_TRUE(caller.wait_for("*** CONNECTED to JA1BBS\r\n"));
    ASSERT_TRUE(bbs.wait_data("*** CONNECTED to JA1ABC VIA JA1DIG\r\n"));

    const std::string hello = "こんにちは";
    caller.send_line(hello);
    EXPECT_TRUE(bbs.wait_data(platform::utf8_to_cp932(hello) + "\r"));
    bbs.send("\x03");
    ASSERT_TRUE(bbs.wait_data("cmd:"));
    bbs.send("T\r");
    pause_ms(100);
    bbs.send(platform::utf8_to_cp932("さようなら") + "\r");
    EXPECT_TRUE(caller.wait_for("さようなら\r\n"));
}

TEST(TncSimCallers, HangUpAndTncDisconnectEndTheOtherSide) {
    TncSim sim({.tncs = {"JA1BBS"}});
    BbsPort bbs(sim.tnc_port("JA1BBS"));
    {
        Caller caller(sim.caller_port());
        ASSERT_TRUE(caller.connect("JA1ABC", ""));  // the only TNC is the default
        ASSERT_TRUE(bbs.wait_data("*** CONNECTED to JA1ABC"));
    }
    EXPECT_TRUE(bbs.wait_data("*** DISCONNECTED\r\n"));
    ASSERT_TRUE(bbs.wait_notices(3));
    EXPECT_EQ(bbs.notices()[2], DSR_CTS | cpo::MODEM_DELTA_CD);

    Caller caller(sim.caller_port());
    ASSERT_TRUE(caller.connect("JA1ABC", "JA1BBS"));
    bbs.send("\x03");
    bbs.send("D\r");
    EXPECT_TRUE(caller.wait_for("*** DISCONNECTED\r\n"));
    EXPECT_TRUE(caller.link().wait_closed(5000));
}

TEST(TncSimControl, StationsAndFaultsThroughTheControlPort) {
    TncSim sim({.tncs = {"JA1BBS"}, .args = {"--retry-time", "300"}});
    BbsPort bbs(sim.tnc_port("JA1BBS"));
    EXPECT_EQ(sim.control("CONNECT JA1ABC JA9XXX"), "FAIL retry count exceeded");
    EXPECT_EQ(sim.control("FAULT JA1BBS REFUSE ON"), "OK");
    EXPECT_EQ(sim.control("CONNECT JA1ABC JA1BBS"), "BUSY");
    EXPECT_EQ(sim.control("FAULT JA1BBS NONE"), "OK");
    EXPECT_EQ(sim.control("CONNECT JA1ABC JA1BBS"), "OK CONNECTED");
    EXPECT_EQ(sim.control("SEND JA1ABC hi\\r"), "OK");
    EXPECT_TRUE(bbs.wait_data("hi\r\n"));
    bbs.send("\x03T\r");  // leaves converse at once, then transparent
    EXPECT_EQ(sim.control("WAITBBS JA1BBS 5000 T\\r"), "OK \\x03T\\r");
    bbs.send("answer\r");
    EXPECT_EQ(sim.control("WAIT JA1ABC 5000 answer"), "OK answer");
    EXPECT_EQ(sim.control("WAIT JA1ABC 200 never"), "TIMEOUT \\r");
    EXPECT_EQ(sim.control("FAULT JA1BBS SPARKS"),
              "ERR FAULT TNC NONE|DROPAFTER N|REFUSE ON|OFF|SILENT ON|OFF|POWER ON|OFF|DELAY "
              "MS|SPEED BPS");
    EXPECT_EQ(sim.control("DISCONNECT JA1ABC"), "OK");
    EXPECT_EQ(sim.control("STATE JA1ABC"), "OK link=-");
    EXPECT_EQ(sim.control("NONSENSE"), "ERR unknown command NONSENSE");
}

// What the server sends when a port starts and when a caller logs out,
// byte for byte and with its pauses, on a clock five times faster:
// Ctrl-C before each command, "CONOK ON", the half-second wait and the
// change to transparent mode, the escape with two seconds of silence on
// each side, "D", and the beacon with its pass character.
TEST(TncSimServerSequence, PortStartAndLogout) {
    constexpr int FASTER = 5;
    auto tenths = [](int n) { pause_ms(n * 100 / FASTER); };
    TncSim sim({.tncs = {"JA1BBS"}, .faster = FASTER});
    BbsPort bbs(sim.tnc_port("JA1BBS"));
    ASSERT_TRUE(bbs.wait_notices(1));

    auto command = [&](std::string_view text) {  // the server's TNCCOMMAND
        bbs.send("\x03");
        tenths(2);
        bbs.send(std::string(text) + "\r");
    };
    command("CONOK ON");
    ASSERT_TRUE(bbs.wait_data("CONOK was ON\r\ncmd:"));

    Caller caller(sim.caller_port());
    ASSERT_TRUE(caller.connect("JA1ABC", "JA1BBS"));
    ASSERT_TRUE(bbs.wait_data("*** CONNECTED to JA1ABC\r\n"));
    tenths(5);
    bbs.send("\x03");  // TRANSMODE: Ctrl-C, a second, up to ":", then T
    tenths(10);
    ASSERT_TRUE(bbs.wait_data("cmd:"));
    bbs.send("T\r");
    tenths(1);
    bbs.send("Welcome\r");
    ASSERT_TRUE(caller.wait_for("Welcome\r\n"));
    bbs.take_data();

    // A Ctrl-C sequence without the silence before it is data.
    bbs.send("bye\x03\x03\x03");
    tenths(25);
    ASSERT_TRUE(caller.wait_for("bye\x03\x03\x03"));
    EXPECT_EQ(bbs.take_data(), "");

    // LOGOUT: COMMANDMODE's escape, then "D", then the beacon.
    tenths(20);
    for (int i = 0; i < 3; ++i) {
        bbs.send("\x03");
        tenths(2);
    }
    tenths(20);
    ASSERT_TRUE(bbs.wait_data("cmd:"));
    command("D");
    ASSERT_TRUE(bbs.wait_data("*** DISCONNECTED\r\n"));
    EXPECT_TRUE(caller.wait_for("*** DISCONNECTED\r\n"));
    command("BT <JA1BBS SOLA> Mail For:\x16\r none");
    tenths(2);
    EXPECT_EQ(sim.control("BEACON JA1BBS"), "OK <JA1BBS SOLA> Mail For:\\r none");

    EXPECT_EQ(sim.control("FROMBBS JA1BBS"),
              "OK \\x03CONOK ON\\r\\x03T\\rWelcome\\rbye\\x03\\x03\\x03\\x03\\x03\\x03\\x03D\\r"
              "\\x03BT <JA1BBS SOLA> Mail For:\\x16\\r none\\r");
    EXPECT_EQ(sim.control("TOBBS JA1BBS"),
              "OK cmd:CONOK ON\\r\\nCONOK was ON\\r\\ncmd:"
              "\\r\\n*** CONNECTED to JA1ABC\\r\\n"
              "cmd:T\\r\\n"
              "cmd:"  // the escape
              "\\r\\ncmd:D\\r\\ncmd:\\r\\n*** DISCONNECTED\\r\\n"
              "cmd:BT <JA1BBS SOLA> Mail For:\\r none\\r\\ncmd:");
}

}  // namespace
}  // namespace sola::e2e
