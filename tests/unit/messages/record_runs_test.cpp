// VISITRECORDS against READDIR: the same records for every number, visited
// in the order asked for, whatever the places in SOLA.DIR and the gaps
// between them, and the walk ends when the visitor says so.
#include "server/messages/record_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/installation.h"
#include "server/messages/message_index.h"

namespace sola {
namespace {

class RecordRuns : public testing::Installation {};

TEST_F(RecordRuns, VisitsWhatReaddirFindsInTheOrderGiven) {
    // Number 700 at place 0, the others at the place of their number; some
    // slots free.
    std::string dir;
    for (int place = 0; place < 700; ++place) {
        const std::string number = std::to_string(place == 0 ? 700 : place);
        dir += testing::rawrecord({.number = number, .use = place % 97 != 5});
    }
    put("SOLA.DIR", dir);
    LOADINDEX();

    // Numbers far apart, close together, out of order, twice, free (use
    // false: READDIR finds nothing), and not in the index at all; more
    // than one run of them.
    std::vector<NUMSTR> numbers = {"700", "3", "699", "4", "5", "102", "3", "98765", "650"};
    for (int n = 650; n > 100; n -= 2) numbers.push_back(std::to_string(n));

    std::vector<std::string> want, got;
    for (const NUMSTR& n : numbers) {
        DIRFILE r;
        if (READDIR(n, r)) want.push_back(n.str() + " " + r.SUBJECT.str());
    }
    ASSERT_GT(want.size(), RECORDRUN);
    EXPECT_TRUE(VISITRECORDS(numbers, [&](const NUMSTR& n, const DIRFILE& r) {
        got.push_back(n.str() + " " + r.SUBJECT.str());
        return true;
    }));
    EXPECT_EQ(got, want);

    // Ended by the visitor at the third record.
    got.clear();
    EXPECT_FALSE(VISITRECORDS(numbers, [&](const NUMSTR& n, const DIRFILE&) {
        got.push_back(n.str());
        return got.size() < 3;
    }));
    EXPECT_EQ(got, (std::vector<std::string>{"700", "3", "699"}));
}

TEST_F(RecordRuns, ARecordPastTheEndOfTheFileIsNotFound) {
    put("SOLA.DIR", testing::rawrecord({.number = "7"}) + testing::rawrecord({.number = "8"}));
    LOADINDEX();
    // The file loses its second record behind the index's back.
    put("SOLA.DIR", testing::rawrecord({.number = "7"}));
    std::vector<std::string> got;
    VISITRECORDS({"8", "7"}, [&](const NUMSTR& n, const DIRFILE&) {
        got.push_back(n.str());
        return true;
    });
    EXPECT_EQ(got, std::vector<std::string>{"7"});
}

}  // namespace
}  // namespace sola
