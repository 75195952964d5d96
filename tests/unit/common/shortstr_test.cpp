// Short strings: cut on assignment, disk form with its length byte, and the
// filler bytes kept from a record as read.
#include "common/shortstr.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sola {
namespace {

TEST(ShortStr, CutsOnAssignment) {
    ShortStr<6> s = "QA1ABC-12";
    EXPECT_EQ(s.view(), "QA1ABC");
    s = "";
    EXPECT_TRUE(s.empty());
}

TEST(ShortStr, DiskFormIsLengthThenBytes) {
    ShortStr<5> s = "42";
    std::uint8_t out[6];
    s.write_disk(out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], '4');
    EXPECT_EQ(out[2], '2');
}

TEST(ShortStr, ReadKeepsFillerAndClampsLength) {
    const std::uint8_t in[6] = {9, 'a', 'b', 'c', 'd', 'e'};  // length byte beyond 5
    ShortStr<5> s;
    s.read_disk(in);
    EXPECT_EQ(s.view(), "abcde");
    const std::uint8_t in2[6] = {1, 'x', 'y', 'z', 0, 0};
    s.read_disk(in2);
    std::uint8_t out[6];
    s.write_disk(out);
    EXPECT_EQ(s.view(), "x");
    EXPECT_EQ(out[2], 'y');  // the filler survives a round trip
}

}  // namespace
}  // namespace sola
