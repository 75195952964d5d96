// The directory record against bytes laid out by hand from the disk layout,
// so that a shifted offset or a wrong width shows, not only a round trip.
#include "common/dir_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sola {
namespace {

using Bytes = std::array<std::uint8_t, 280>;

void put(Bytes& b, std::size_t off, std::string_view s) {
    b[off] = static_cast<std::uint8_t>(s.size());
    std::memcpy(b.data() + off + 1, s.data(), s.size());
}

// A live bulletin as the DOS system stored it.
Bytes handmade() {
    Bytes b{};
    put(b, 0, "12345");
    put(b, 6, "12345_QB1SOL");
    b[19] = 'B';
    put(b, 20, "ALL");
    put(b, 27, "QB1SOL");
    put(b, 34, "QA1ABC");
    put(b, 41, "QB1SOL");
    put(b, 48, "261220");
    put(b, 55, "0415");
    put(b, 60, "261219");
    put(b, 67, "2359");
    put(b, 72, "Test subject");
    put(b, 153, "  123");
    put(b, 160, "MSG5\\12345");
    b[199] = 1;
    b[200] = 0;
    b[201] = 7;  // any non-zero byte is true
    put(b, 202, "QC2DEFf");
    put(b, 256, ".TKY.JPN");
    b[277] = 1;
    b[278] = 0;
    b[279] = 1;
    return b;
}

TEST(DirRecord, ReadsEveryFieldAtItsOffset) {
    const Bytes b = handmade();
    const DIRFILE r = READDIRFILE(b.data());
    EXPECT_EQ(r.MAILNUMBER, "12345");
    EXPECT_EQ(r.MAILBID, "12345_QB1SOL");
    EXPECT_EQ(r.SETBOARD, 'B');
    EXPECT_EQ(r.TOCALL, "ALL");
    EXPECT_EQ(r.TOBBS, "QB1SOL");
    EXPECT_EQ(r.FROMCALL, "QA1ABC");
    EXPECT_EQ(r.FROMBBS, "QB1SOL");
    EXPECT_EQ(r.RDATE, "261220");
    EXPECT_EQ(r.RTIME, "0415");
    EXPECT_EQ(r.ODATE, "261219");
    EXPECT_EQ(r.OTIME, "2359");
    EXPECT_EQ(r.SUBJECT, "Test subject");
    EXPECT_EQ(r.SIZE, "  123");
    EXPECT_EQ(r.FILEPATH, "MSG5\\12345");
    EXPECT_TRUE(r.READFLAG);
    EXPECT_FALSE(r.KILLFLAG);
    EXPECT_TRUE(r.FWDFLAG);
    EXPECT_EQ(r.FWDPATH, "QC2DEFf");
    EXPECT_EQ(r.LOCATION, ".TKY.JPN");
    EXPECT_TRUE(r.DUSE);
    EXPECT_EQ(r.SMARK1, 0);
    EXPECT_EQ(r.SMARK2, 1);
}

TEST(DirRecord, WritesTheHandmadeBytes) {
    Bytes b = handmade();
    b[201] = 1;  // the writer stores true as 1
    const DIRFILE r = READDIRFILE(b.data());
    Bytes out{};
    out.fill(0xEE);
    WRITEDIRFILE(r, out.data());
    EXPECT_EQ(out, b);
}

TEST(DirRecord, FreshRecordIsAllZeroBeyondItsTexts) {
    DIRFILE r;
    r.MAILNUMBER = "7";
    r.SETBOARD = 'P';
    r.KILLFLAG = true;
    Bytes out{};
    out.fill(0xEE);
    WRITEDIRFILE(r, out.data());
    Bytes want{};
    put(want, 0, "7");
    want[19] = 'P';
    want[200] = 1;
    EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace sola
