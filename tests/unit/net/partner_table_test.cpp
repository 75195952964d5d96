// The partner table: a file as a sysop writes it, the lines it refuses
// with their numbers, and a file that others could read.
#include "net/partner_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace sola::net {
namespace {

using Kind = ScriptStep::Kind;

// A line that starts with a blank or a tab is a step of the partner above it; a partner's line
// starts in the first column.
TEST(PartnerTable, ReadsPartnersAndTheirScripts) {
    std::vector<std::string> errors;
    // Escapes are doubled for C++, so the file holds \r as two characters and the parser makes the
    // CR. The last step is decoded from \x41\t\n to A, a tab and a line feed, while the real CR LF
    // at its end is dropped.
    const PartnerTable t = parse_partner_table(
        "# partners on the internet\n"
        "JA1FBB 192.0.2.7 6300\n"
        "    expect \"Callsign :\"\n"
        "    send \"JA2SOL\\r\"\n"
        "\texpect Password\n"
        "    send \"a \\\"b\\\" \\\\ \\x41\\t\\n\"\r\n"
        "\n"
        "ja3bpq-1 bpq.example.net 8011 raw\n"
        "JA4NOS ::1 23 telnet\n",
        errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    ASSERT_EQ(t.partners.size(), 3U);
    const Partner& fbb = t.partners[0];
    EXPECT_EQ(fbb.call, "JA1FBB");
    EXPECT_EQ(fbb.host, "192.0.2.7");
    EXPECT_EQ(fbb.port, 6300);
    // No kind is given on this line, so telnet is the default.
    EXPECT_TRUE(fbb.telnet);
    ASSERT_EQ(fbb.steps.size(), 4U);
    EXPECT_EQ(fbb.steps[0].kind, Kind::Expect);
    EXPECT_EQ(fbb.steps[0].text, "Callsign :");
    EXPECT_EQ(fbb.steps[1].kind, Kind::Send);
    EXPECT_EQ(fbb.steps[1].text, "JA2SOL\r");
    EXPECT_EQ(fbb.steps[2].text, "Password");
    EXPECT_EQ(fbb.steps[3].text, "a \"b\" \\ A\t\n");
    EXPECT_EQ(t.partners[1].call, "JA3BPQ-1");
    EXPECT_FALSE(t.partners[1].telnet);
    EXPECT_TRUE(t.partners[1].steps.empty());
    // The search ignores case and returns a pointer into the table itself, not to a copy.
    EXPECT_EQ(t.find("ja3bpq-1"), &t.partners[1]);
    // The number after the callsign is part of the key: JA3BPQ does not find JA3BPQ-1.
    EXPECT_EQ(t.find("JA3BPQ"), nullptr);
    // Fields are separated by blanks, so the colons of an IPv6 address need no quoting.
    EXPECT_EQ(t.partners[2].host, "::1");
}

// Lines count from 1, and cases with a good first line check that the number moves on. A text
// ending in a backslash is reported as an unclosed quote, not as a bad escape, and ja1fbb repeats
// JA1FBB although host and port differ.
TEST(PartnerTable, NamesEveryLineItRefuses) {
    const struct {
        std::string line;
        std::string error;
    } cases[] = {
        {"  send \"x\"", "line 1: a step before the first partner"},
        {"JA1FBB host", "line 1: a partner line is CALL HOST PORT [telnet|raw]"},
        {"JA1FBB host 0", "line 1: a partner line is CALL HOST PORT [telnet|raw]"},
        {"JA1FBB host 70000", "line 1: a partner line is CALL HOST PORT [telnet|raw]"},
        {"JA1FBB host 23 ssh", "line 1: the kind is telnet or raw"},
        {"JA1FBB host 23 raw more", "line 1: too many words"},
        {"TOOLONGCALL host 23", "line 1: not a callsign"},
        {"JA1FBB host 23\n  wait \"x\"", "line 2: a step is expect or send"},
        {"JA1FBB host 23\n  send", "line 2: the step has no text"},
        {"JA1FBB host 23\n  send \"\"", "line 2: the step has no text"},
        {"JA1FBB host 23\n  send \"abc", "line 2: the quote is not closed"},
        {"JA1FBB host 23\n  send \"abc\\", "line 2: the quote is not closed"},
        {"JA1FBB host 23\n  send \"a\" b", "line 2: text after the closing quote"},
        {"JA1FBB host 23\n  send two words",
         "line 2: a text with blanks or quotes must be in quotes"},
        {"JA1FBB host 23\n  send \"\\q\"", "line 2: unknown escape \\q"},
        {"JA1FBB host 23\n  send \"\\x4\"", "line 2: \\x wants two hex digits"},
        {"JA1FBB host 23\nja1fbb other 24", "line 2: a second entry for JA1FBB"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        parse_partner_table(c.line, errors);
        // Compares the whole list, so a refused line must give exactly one error and no follow-up
        // errors.
        EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.line;
    }
}

TEST(PartnerTable, RefusesAFileOthersMayReadNamingIt) {
    const std::string path = ::testing::TempDir() + "/tncnet_partners";
    std::ofstream(path) << "JA1FBB 127.0.0.1 6300\n  send \"secret\\r\"\n";
    ::chmod(path.c_str(), 0644);
    // Caught by hand rather than with EXPECT_THROW, because the message must name the file.
    try {
        load_partner_table(path);
        ADD_FAILURE() << "a file the world can read was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    ::chmod(path.c_str(), 0620);
    EXPECT_THROW(load_partner_table(path), std::runtime_error) << "nor one the group may change";
    ::chmod(path.c_str(), 0600);
    // The same content is accepted with mode 0600, which shows that the two refusals above came
    // from the mode alone.
    EXPECT_EQ(load_partner_table(path).partners.size(), 1U);
    // Writing to an existing file keeps its mode, so this refusal comes from the missing port and
    // not from the permissions.
    std::ofstream(path) << "JA1FBB 127.0.0.1\n";
    EXPECT_THROW(load_partner_table(path), std::runtime_error) << "a wrong line stops the start";
    std::remove(path.c_str());
}

}  // namespace
}  // namespace sola::net
