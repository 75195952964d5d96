// The FWD.NUM record against bytes laid out by hand, so that a shifted
// offset or a wrong width shows, not only a round trip.
#include "common/fwdnum_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace sola {
namespace {

using Bytes = std::array<std::uint8_t, 13>;

// QA1ABC registered at 123 by the registration tool (number right-aligned).
constexpr Bytes kRegistered = {6, 'Q', 'A', '1', 'A', 'B', 'C', 5, ' ', ' ', '1', '2', '3'};

TEST(FwdNumRecord, WritesTheCallAndTheNumberAtTheirOffsets) {
    LAST rec;
    rec.CALL = "QA1ABC";
    rec.NUM = "  123";
    Bytes out{};
    WRITELAST(rec, out.data());
    EXPECT_EQ(out, kRegistered);
}

TEST(FwdNumRecord, ReadsAShortCallAndKeepsTheFillerBytes) {
    // The server writes the number without blanks; bytes past a length are
    // whatever was there before and must come back unchanged.
    const Bytes in = {4, 'Q', 'A', '2', 'X', 'Z', 'Z', 3, '4', '5', '6', '9', '9'};
    const LAST rec = READLAST(in.data());
    EXPECT_EQ(rec.CALL, "QA2X");
    EXPECT_EQ(rec.NUM, "456");
    Bytes back{};
    WRITELAST(rec, back.data());
    EXPECT_EQ(back, in);
}

TEST(FwdNumRecord, ADamagedLengthByteIsReadAsTheFieldWidth) {
    Bytes in = kRegistered;
    in[0] = 200;
    EXPECT_EQ(READLAST(in.data()).CALL, "QA1ABC");
}

}  // namespace
}  // namespace sola
