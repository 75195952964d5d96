// The choice of the messages of one batch block: the first five found, a
// lower-numbered one displacing a bulletin, private mail never displaced,
// and the order they are offered in.
#include "server/forwarding/fbb_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sola {
namespace {

// "123" a bulletin, "P123" private mail, in the order the search finds them.
FBBBLOCK choose(const std::vector<std::string>& found) {
    FBBBLOCK block = EMPTYBLOCK();
    for (const std::string& f : found) {
        if (!block.ROOM) break;
        DIRFILE r;
        const bool priv = f[0] == 'P';
        r.SETBOARD = priv ? 'P' : 'B';
        r.MAILNUMBER = priv ? f.substr(1) : f;
        PLACEINBLOCK(block, r, std::stoi(r.MAILNUMBER.str()));
    }
    return block;
}

std::string offered(FBBBLOCK block) {
    const std::size_t n = SORTBLOCK(block);
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += (i ? " " : "") + std::string(block.SLOT[i].SETBOARD == 'P' ? "P" : "") +
               block.SLOT[i].MAILNUMBER.str();
    return out;
}

TEST(FbbBlock, Choice) {
    const struct {
        const char* name;
        std::vector<std::string> found;
        const char* offered;
        bool room;
    } cases[] = {
        {"nothing", {}, "", true},
        {"three", {"12", "10", "11"}, "10 11 12", true},
        {"seven in order: the first five", {"1", "2", "3", "4", "5", "6", "7"}, "1 2 3 4 5", true},
        // Index order is number text order, so 99 comes after 100 to 104 and
        // takes the slot of 104, the highest: 104 stays above all that is
        // sent, so it is offered next time.
        {"a lower number later",
         {"100", "101", "102", "103", "104", "99"},
         "100 101 102 103 99",
         true},
        {"two lower numbers later",
         {"100", "101", "102", "103", "104", "98", "99"},
         "100 101 102 98 99",
         true},
        {"private mail kept",
         {"P100", "101", "102", "103", "104", "99"},
         "P100 101 102 103 99",
         true},
        {"private mail above the bulletins stays",
         {"P300", "101", "102", "103", "104", "99"},
         "101 102 103 P300 99",
         true},
        {"five private messages hold the block",
         {"P100", "P101", "P102", "P103", "P104", "99", "98"},
         "P100 P101 P102 P103 P104",
         false},
        {"a higher number displaces nothing",
         {"P100", "P101", "P102", "P103", "P104", "200"},
         "P100 P101 P102 P103 P104",
         true},
        {"99999 is never offered", {"99998", "99999"}, "99998", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FBBBLOCK block = choose(c.found);
        EXPECT_EQ(offered(block), c.offered);
        EXPECT_EQ(block.ROOM, c.room);
    }
}

TEST(FbbBlock, EmptyRecords) {
    const FBBBLOCK block = EMPTYBLOCK();
    for (const DIRFILE& s : block.SLOT) {
        EXPECT_EQ(s.MAILNUMBER, "99999");
        EXPECT_EQ(s.SETBOARD, 'B');
    }
    const FBBSENT sent = EMPTYSENT();
    for (std::size_t i = 0; i < BLOCKSIZE; ++i) {
        EXPECT_EQ(sent.NUMBER[i], "0");
        EXPECT_FALSE(sent.FLAG[i]);
    }
}

}  // namespace
}  // namespace sola
