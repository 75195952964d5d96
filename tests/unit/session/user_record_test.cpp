// The user record against bytes laid out by hand from the disk layout, so
// that a shifted offset or a wrong width shows, not only a round trip.
#include "server/session/user_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sola {
namespace {

using Bytes = std::array<std::uint8_t, 85>;

void put(Bytes& b, std::size_t off, std::string_view s) {
    b[off] = static_cast<std::uint8_t>(s.size());
    std::memcpy(b.data() + off + 1, s.data(), s.size());
}

// A user who logged in on port 3, in expert mode, default board Q; the
// port number above 255 shows the byte order.
Bytes handmade() {
    Bytes b{};
    put(b, 0, "QA1ABC");
    put(b, 7, "QB1SOL");
    put(b, 14, "Tokyo Minato-ku 1234");  // 20 bytes, the whole field
    put(b, 35, "Taro");
    put(b, 52, "105");
    b[59] = 0x03;
    b[60] = 0x01;
    put(b, 61, "2612200415");
    put(b, 72, "2612201830");
    b[83] = 'Q';
    b[84] = 0;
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
