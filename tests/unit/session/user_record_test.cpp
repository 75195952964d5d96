// The user record against bytes laid out by hand from the disk layout, so
// that a shifted offset or a wrong width shows, not only a round trip.
#include "server/session/user_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/raw_user.h"

namespace sola {
namespace {

using Bytes = std::array<std::uint8_t, 85>;

// A user in expert mode with default board Q; a port number above 255
// shows the byte order.
Bytes handmade() {
    const std::string raw = testing::rawuser({.call = "QA1ABC",
                                              .last = "2612201830",
                                              .port = 0x0103,
                                              .board = 'Q',
                                              .normal = false,
                                              .homebbs = "QB1SOL",
                                              .qth = "Tokyo Minato-ku 1234",  // the whole field
                                              .name = "Taro",
                                              .zip = "105",
                                              .first = "2612200415"});
    Bytes b{};
    std::memcpy(b.data(), raw.data(), b.size());
    return b;
}

TEST(UserRecord, ReadsEveryFieldAtItsOffset) {
    const Bytes b = handmade();
    const USERF r = READUSERF(b.data());
    EXPECT_EQ(r.UCALL, "QA1ABC");
    EXPECT_EQ(r.UHOMEBBS, "QB1SOL");
    EXPECT_EQ(r.UQTH, "Tokyo Minato-ku 1234");
    EXPECT_EQ(r.UNAME, "Taro");
    EXPECT_EQ(r.UZIP, "105");
    EXPECT_EQ(r.UPORT, 0x0103);
    EXPECT_EQ(r.UFIRST, "2612200415");
    EXPECT_EQ(r.ULAST, "2612201830");
    EXPECT_EQ(r.UBOARD, 'Q');
    EXPECT_FALSE(r.UEX);
}

TEST(UserRecord, WritesTheSameBytes) {
    const Bytes b = handmade();
    Bytes out{};
    out.fill(0xEE);
    WRITEUSERF(READUSERF(b.data()), out.data());
    EXPECT_EQ(out, b);
}

TEST(UserRecord, AnyNonZeroByteIsNormalMode) {
    Bytes b = handmade();
    b[84] = 0xFF;
    EXPECT_TRUE(READUSERF(b.data()).UEX);
    Bytes out{};
    WRITEUSERF(READUSERF(b.data()), out.data());
    EXPECT_EQ(out[84], 1);
}

}  // namespace
}  // namespace sola
