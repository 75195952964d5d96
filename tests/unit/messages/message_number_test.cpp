// Number normalisation and the SOLA.NUM counter: what is handed out, what
// the file holds afterwards, and the wrap that must never land on a stored
// message.
#include "server/messages/message_number.h"

#include <gtest/gtest.h>

#include <optional>

#include "messages/installation.h"
#include "server/messages/message_index.h"

namespace sola {
namespace {

using testing::Installation;

TEST(SetNumber, Normalises) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "-1"},           {"   ", "-1"},
        {"abc", "-1"},        {"123 abc", "123"},  // everything after a blank goes
        {"  42", "42"},       {"#17", "17"},       // a leading non-digit goes
        {"17x", "17"},                             // so does the tail after the last digit
        {"1a2", "1a2"},                            // inside the digits it stays
        {"1234567", "12345"},                      // cut to five
        {"x 12", "-1"},                            // the blank cuts before any digit is seen
    };
    for (const auto& c : cases) EXPECT_EQ(SETNUMBER(c.in), c.out) << '"' << c.in << '"';
}

class NumFile : public Installation {};

TEST_F(NumFile, TakeReturnAndPut) {
    enum Op { Take, Return, Put };
    const struct {
        const char* name;
        std::optional<std::string> before;  // nullopt: no SOLA.NUM
        std::int32_t max;
        Op op;
        const char* arg;
        const char* handed;  // TAKENUMBER's result
        std::optional<std::string> after;
        std::int32_t maxafter;
    } cases[] = {
        {"take", "   42\r\n", 40, Take, "", "42", "   43\r\n", 42},
        {"take bare digits", "500", 40, Take, "", "500", "  501\r\n", 500},
        {"take at the top wraps", "99999\r\n", 40, Take, "", "99999", "    1\r\n", 99999},
        {"take without file", std::nullopt, 40, Take, "", "1", "    2\r\n", 1},
        {"take empty file", "", 40, Take, "", "41", "   42\r\n", 41},
        {"take garbage", "xyz\r\n", 40, Take, "", "41", "   42\r\n", 41},
        {"take zero", "0\r\n", 99999, Take, "", "1", "    2\r\n", 1},
        {"return", "   43\r\n", 42, Return, "", "", "   42\r\n", 41},
        {"return at 1 stays", "    1\r\n", 5, Return, "", "", "    1\r\n", 4},
        {"return without file", std::nullopt, 5, Return, "", "", std::nullopt, 5},
        {"return garbage keeps it", "xyz", 5, Return, "", "", "xyz", 5},
        {"put below max", "  121\r\n", 120, Put, "50", "", "  121\r\n", 120},
        {"put above max", "  121\r\n", 120, Put, "500", "", "500", 120},
        {"put not a number", "  121\r\n", 120, Put, "abc", "", "  121\r\n", 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path("SOLA.NUM"));
        if (c.before) put("SOLA.NUM", *c.before);
        MAXIMAMNUMBER = c.max;
        switch (c.op) {
            case Take:
                EXPECT_EQ(TAKENUMBER(), c.handed);
                break;
            case Return:
                RETURNNUMBER();
                break;
            case Put:
                PUTMAILNUMBER(c.arg);
                break;
        }
        if (c.after)
            EXPECT_EQ(get("SOLA.NUM"), *c.after);
        else
            EXPECT_FALSE(exists("SOLA.NUM"));
        EXPECT_EQ(MAXIMAMNUMBER, c.maxafter);
        EXPECT_FALSE(exists("SOLA.NUM.new"));
    }
}

TEST_F(NumFile, FoundWithoutRegardToCase) {
    put("SOLA.num", "    7\r\n");
    EXPECT_EQ(TAKENUMBER(), "7");
    EXPECT_EQ(get("SOLA.num"), "    8\r\n");
    EXPECT_FALSE(exists("SOLA.NUM"));
}

TEST_F(NumFile, WrapSkipsNumbersStillInUse) {
    // 99999 and 1 are live, 2 is killed but not yet expired, 3 is a free slot.
    put("SOLA.DIR", testing::rawrecord({.number = "99999"}) + testing::rawrecord({.number = "1"}) +
                        testing::rawrecord({.number = "2", .kill = true}) +
                        testing::rawrecord({.number = "3", .use = false}));
    LOADINDEX();
    put("SOLA.NUM", "99999\r\n");
    EXPECT_EQ(TAKENUMBER(), "3");
    EXPECT_EQ(get("SOLA.NUM"), "    4\r\n");
    EXPECT_EQ(MAXIMAMNUMBER, 3);
}

}  // namespace
}  // namespace sola
