// The message texts, FBB's way of keeping them, and the checks.
#include "support/fbb_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "support/bbs_fixture.h"

namespace sola::e2e {

// Whole lines are added until `size` bytes are reached, so the result may run past `size` by part
// of the last line. `first` counts towards the size, and comes back unchanged when it is already
// long enough.
std::string numbered_text(const std::string& tag, std::size_t size, const std::string& first) {
    std::string t = first;
    for (int line = 1; t.size() < size; ++line)
        t += sjis(tag + " の " + std::to_string(line) + " 行目: パケット通信のテスト文です。") +
             " 73\r";
    return t;
}

std::string send_line(const FbbTestMessage& m) {
    return "S" + m.kind + " " + m.to + " @ " + m.at + " $" + m.bid;
}

// Walks the subject one character at a time, so that the cut falls between characters. Bytes
// 0x81-0x9F and 0xE0-0xFC open a two-byte Shift-JIS character. With 59 ASCII bytes before such a
// character, 59 + 2 is over 60 and the result has 59 bytes.
std::string as_fbb_keeps(const std::string& subject) {
    std::size_t cut = 0;
    while (cut < subject.size()) {
        const auto c = static_cast<unsigned char>(subject[cut]);
        const std::size_t w = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        if (cut + w > 60) break;
        cut += w;
    }
    return subject.substr(0, cut);
}

// Looks at the first three bytes of each line without regard to case, so "/exit" gets the blank as
// well as "/EX". A last line without a CR gains one; an empty text stays empty.
std::string as_fbb_keeps_text(const std::string& text) {
    std::string r;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t cr = std::min(text.find('\r', at), text.size());
        std::string line = text.substr(at, cr - at);
        std::string head = line.substr(0, 3);
        for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (head == "/EX" || head == "/AB") line = " " + line;
        r += line + "\r";
        at = cr + 1;
    }
    return r;
}

// The TNC ends its lines to the BBS with CR LF, and its command prompt may
// stand in front of one.
std::string protocol_lines(const std::string& transcript) {
    std::string r;
    std::size_t at = 0;
    while (at < transcript.size()) {
        const std::size_t cr = std::min(transcript.find('\r', at), transcript.size());
        std::string line = transcript.substr(at, cr - at);
        // Splitting at CR leaves the LF of a CR LF pair at the head of the next line. It has to go
        // before the prompt is looked for: "\ncmd:FF" becomes "cmd:FF" and then "FF".
        if (line.starts_with("\n")) line.erase(0, 1);
        while (line.starts_with("cmd:")) line.erase(0, 4);
        if (line.starts_with("F") || line.starts_with("[") || line.starts_with("***"))
            r += line + "\n";
        at = cr + 1;
    }
    return r;
}

StoredMessage only_record(const TempDir& sola, const std::string& bid) {
    std::vector<StoredMessage> found;
    for (const StoredMessage& m : stored_messages(sola))
        if (m.bid == bid) found.push_back(m);
    // A wrong count is recorded without ending the test, so the caller goes on with the first
    // record, or with a default one when there is none.
    EXPECT_EQ(found.size(), 1u) << bid;
    return found.empty() ? StoredMessage{} : found[0];
}

void expect_at_fbb_once(const std::vector<FbbMessage>& at_fbb, const TempDir& sola,
                        const std::vector<FbbTestMessage>& sent, const std::string& poster,
                        const std::string& fbb_call) {
    std::map<std::string, std::vector<FbbMessage>> by_bid;
    // Grouping by identifier shows duplicates and losses alike: looking up an absent identifier
    // below gives an empty list, hence a count of 0.
    for (const FbbMessage& m : at_fbb) by_bid[m.bid].push_back(m);
    for (const FbbTestMessage& m : sent) {
        SCOPED_TRACE(m.bid);
        EXPECT_EQ(by_bid[m.bid].size(), 1u);
        if (by_bid[m.bid].empty()) continue;
        const FbbMessage& got = by_bid[m.bid][0];
        EXPECT_EQ(got.type.substr(0, 1), m.kind);
        EXPECT_EQ(got.from, poster);
        EXPECT_EQ(got.to, m.to);
        // FBB files its own mail without the @BBS.
        EXPECT_EQ(got.at, m.kind == "P" ? "" : m.at);
        EXPECT_EQ(got.subject, as_fbb_keeps(m.subject));
        EXPECT_TRUE(got.text.ends_with(as_fbb_keeps_text(m.text)))
            << ::testing::PrintToString(got.text);
        // Marked as gone, before the path of its earlier routing lines;
        // private mail that went is killed here.
        const StoredMessage here = only_record(sola, m.bid);
        EXPECT_TRUE(here.fwdpath.starts_with("f" + fbb_call)) << here.fwdpath;
        EXPECT_EQ(here.killed, m.kind == "P");
    }
}

void expect_here_once(const TempDir& sola, const std::vector<FbbTestMessage>& sent) {
    for (const FbbTestMessage& m : sent) {
        SCOPED_TRACE(m.bid);
        // Subject and text are compared as sent, without as_fbb_keeps or as_fbb_keeps_text, so the
        // messages given here must be ones that FBB keeps unaltered.
        const auto got = live_with_bid(sola, m.bid);
        EXPECT_EQ(got.size(), 1u);
        if (got.empty()) continue;
        EXPECT_EQ(got[0].from, FbbPeer::USER);
        EXPECT_EQ(got[0].to, m.to);
        EXPECT_EQ(got[0].tobbs, m.at);
        EXPECT_EQ(got[0].subject, m.subject);
        EXPECT_EQ(got[0].board == 'P', m.kind == "P");
        // The expected text has CR line ends, so the file is brought to the same form first.
        // Routing lines stand ahead of the text, which is why only the end is compared.
        const std::string file = cr_lines(message_file(sola, got[0].number));
        EXPECT_TRUE(file.starts_with("R:")) << file;
        EXPECT_TRUE(file.ends_with(m.text)) << ::testing::PrintToString(file);
    }
}

}  // namespace sola::e2e
