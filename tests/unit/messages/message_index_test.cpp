// The index built from a SOLA.DIR written byte by byte, the records that
// WRITEDIR puts on disk, and which slot a new message takes.
#include "server/messages/message_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/installation.h"
#include "server/messages/message_file.h"

namespace sola {
namespace {

using testing::rawrecord;
using testing::RawRecord;

// Most tests here write a SOLA.DIR, build MSGINDEX from it and then compare three things: the
// order of the index, the record position an entry points to, and the bytes on disk. The base
// fixture gives each test its own directory and an empty index.
class MessageIndex : public testing::Installation {
  protected:
    void load(const std::vector<RawRecord>& recs) {
        std::string bytes;
        for (const auto& r : recs) bytes += rawrecord(r);
        // The file has to be in place before LOADINDEX, which builds the index from disk. The n-th
        // record, counted from 0, starts at byte n * 280.
        put("SOLA.DIR", bytes);
        LOADINDEX();
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const auto& n : MSGINDEX) out.push_back(n.FNUMBER.str());
        return out;
    }
    // DUSE is set because a record without it counts as a free slot. The kill flag is separate: a
    // killed record that is still in use keeps its slot.
    static DIRFILE record(std::string_view number, bool kill = false) {
        DIRFILE r;
        r.MAILNUMBER = number;
        r.SETBOARD = 'B';
        r.TOCALL = "ALL";
        r.RDATE = "261220";
        r.RTIME = "0930";
        r.KILLFLAG = kill;
        r.DUSE = true;
        return r;
    }
};

TEST_F(MessageIndex, LoadsHandWrittenDirectory) {
    load({{.number = "2", .kill = true, .use = false},
          {.number = "100", .board = 'P', .to = "QA1XYZ", .rdate = "261119", .rtime = "0815"},
          {.number = "99"},
          {.number = "5", .kill = true},
          {.number = "101"}});
    // Descending as text: 99 before 5 before 2 before 101 before 100.
    EXPECT_EQ(order(), (std::vector<std::string>{"99", "5", "2", "101", "100"}));
    const DIRNODE& n100 = MSGINDEX.back();
    // FSEEK is the position in the file, counted from 0, and not the place in the index: "100" is
    // record 1 but the last entry.
    EXPECT_EQ(n100.FSEEK, 1);
    EXPECT_EQ(n100.FBOARD, 'P');
    EXPECT_EQ(n100.FTO, "QA1XYZ");
    EXPECT_EQ(n100.FFROM, "QA1ABC");
    EXPECT_EQ(n100.FTOBBS, "QB1SOL");
    // Date and time are joined into one text, 261119 and 0815.
    EXPECT_EQ(n100.FWRITE, "2611190815");
    EXPECT_TRUE(n100.FUSE);
    EXPECT_FALSE(n100.FKILL);
    // Record 0 seeds both bounds whatever its flags; live ones widen them.
    EXPECT_EQ(MINIMAMNUMBER, 2);
    EXPECT_EQ(MAXIMAMNUMBER, 101);
    EXPECT_EQ(GETSEEKNUMBER("101"), 4);
    EXPECT_EQ(GETSEEKNUMBER("0101"), -1);  // exact text only

    char board = 0;
    LASTSTR written;
    // Blanks around the number are ignored here; board and written receive the result.
    EXPECT_TRUE(LOOKUPINDEX(" 100 ", board, written));
    EXPECT_EQ(board, 'P');
    EXPECT_EQ(written, "2611190815");
    EXPECT_FALSE(LOOKUPINDEX("5", board, written));  // killed
    EXPECT_FALSE(LOOKUPINDEX("7", board, written));  // absent
}

TEST_F(MessageIndex, EqualNumbersLaterRecordFirst) {
    load({{.number = "7", .to = "FIRST"}, {.number = "7", .to = "SECOND"}, {.number = "8"}});
    EXPECT_EQ(order(), (std::vector<std::string>{"8", "7", "7"}));
    // The two 7s are records 0 and 1. The later one stands first in the index, and the search
    // returns the first match.
    EXPECT_EQ(GETSEEKNUMBER("7"), 1);
    // Freeing one of them leaves the number held by the other.
    DIRFILE r = record("7");
    r.DUSE = false;
    WRITEDIR(r, "7");
    EXPECT_TRUE(NUMBERINUSE(7));
    // Freeing the same entry twice must count once. Were each write to take one holder off the
    // number, 7 would look free now although record 0 still has it.
    WRITEDIR(r, "7");  // the same, first, entry again
    EXPECT_TRUE(NUMBERINUSE(7));
    // APPENDMEM at run time follows the same rule.
    APPENDMEM(record("7"), 3);
    // The entry added last goes ahead of the older 7s, so its position, 3, is the one found.
    EXPECT_EQ(GETSEEKNUMBER("7"), 3);
}

TEST_F(MessageIndex, MissingOrEmptyDirectoryGivesEmptyIndex) {
    LOADINDEX();
    EXPECT_TRUE(MSGINDEX.empty());
    put("SOLA.DIR", "");
    LOADINDEX();
    EXPECT_TRUE(MSGINDEX.empty());
    DIRFILE r;
    EXPECT_FALSE(READDIR("1", r));
}

// Records no writer could have made (a zeroed hole, garbage, a length byte
// past its field) and a torn tail are left out of the index and left on
// disk as they are: a new message takes neither their slot nor their bytes.
TEST_F(MessageIndex, DamagedRecordsAreLeftOutAndKept) {
    std::string longer = rawrecord({.number = "8"});
    // Byte 72 is the length of the subject, whose 80 characters end at byte 152. A length of 81
    // would reach into the size field at 153.
    longer[72] = 81;  // a subject of 81 bytes in a field of 80
    const std::string bytes = rawrecord({.number = "3"}) + std::string(280, '\0') +
                              rawrecord({.number = "4x"}) + longer + rawrecord({.number = "9"}) +
                              std::string(100, 'Z');
    put("SOLA.DIR", bytes);
    LOADINDEX();
    EXPECT_EQ(order(), (std::vector<std::string>{"9", "3"}));
    // Records left out still count as positions, so "9" is at 4, byte 1120. Numbering only the
    // good ones would read and write the wrong record.
    EXPECT_EQ(GETSEEKNUMBER("9"), 4);
    EXPECT_EQ(MINIMAMNUMBER, 3);
    EXPECT_EQ(MAXIMAMNUMBER, 9);
    EXPECT_EQ(get("SOLA.DIR"), bytes);

    WRITEDIR(record("10"), "10");  // appended after the whole records
    EXPECT_EQ(GETSEEKNUMBER("10"), 5);
    // The comparison covers the first 1400 bytes, which are the five whole records.
    EXPECT_EQ(get("SOLA.DIR").substr(0, 5 * 280), bytes.substr(0, 5 * 280));
}

TEST_F(MessageIndex, WriteDirStoresExactBytes) {
    load({{.number = "1"}});
    DIRFILE r = record("2");
    r.MAILBID = "2_QB1SOL";
    r.FROMCALL = "QA1ABC";
    r.SUBJECT = "Hi";
    r.SIZE = "   42";
    r.FILEPATH = "MSG2\\2";
    r.SMARK2 = 1;
    WRITEDIR(r, "2");

    // The expected record is built by hand, not with the code under test. Each text field is a
    // length byte followed by its characters, and the offsets name the length byte; fields left
    // unset stay zero.
    std::string want(280, '\0');
    testing::putstr(want, 0, "2");
    testing::putstr(want, 6, "2_QB1SOL");
    want[19] = 'B';
    testing::putstr(want, 20, "ALL");
    testing::putstr(want, 34, "QA1ABC");
    testing::putstr(want, 48, "261220");
    testing::putstr(want, 55, "0930");
    testing::putstr(want, 72, "Hi");
    testing::putstr(want, 153, "   42");
    testing::putstr(want, 160, "MSG2\\2");
    want[277] = 1;
    want[279] = 1;
    const std::string disk = get("SOLA.DIR");
    // This stops the test on a wrong size, since substr(280) throws when the file is shorter than
    // that.
    ASSERT_EQ(disk.size(), 560u);
    EXPECT_EQ(disk.substr(0, 280), rawrecord({.number = "1"}));
    EXPECT_EQ(disk.substr(280), want);

    DIRFILE back;
    EXPECT_TRUE(READDIR("2", back));
    EXPECT_EQ(back.SUBJECT, "Hi");
}

// A free slot is chosen by its number, not its position: with 9, 4 and 6 all free, 4 is the
// lowest, so record 1 is taken and the file stays at three records. A killed record still in use
// is not free, so there the new one is appended.
TEST_F(MessageIndex, NewNumberTakesLowestFreeSlotElseAppends) {
    const struct {
        const char* name;
        std::vector<RawRecord> recs;
        std::int32_t position;
        std::size_t records;
    } cases[] = {
        {"one free", {{.number = "1"}, {.number = "2", .use = false}, {.number = "3"}}, 1, 3},
        {"several free: lowest number",
         {{.number = "9", .use = false},
          {.number = "4", .use = false},
          {.number = "6", .use = false}},
         1,
         3},
        {"none free", {{.number = "1"}, {.number = "2", .kill = true}}, 2, 3},
        {"empty file", {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.recs);
        WRITEDIR(record("50", true), "50");
        EXPECT_EQ(GETSEEKNUMBER("50"), c.position);
        EXPECT_EQ(get("SOLA.DIR").size(), c.records * 280);
        // The record must begin with the length byte 2 and "50". The literal is split because \x02
        // would otherwise take the digits after it as part of the escape.
        EXPECT_EQ(get("SOLA.DIR").substr(c.position * 280, 280).substr(0, 3), std::string("\x02"
                                                                                          "50",
                                                                                          3));
        // A reused slot also reuses its index entry, so the index grows only when the file does.
        EXPECT_EQ(MSGINDEX.size(), c.records);
    }
}

TEST_F(MessageIndex, ReusedSlotKeepsItsPlaceAndFreedSlotIsTakenAgain) {
    load({{.number = "30"}, {.number = "20", .use = false}, {.number = "10"}});
    WRITEDIR(record("40"), "40");
    // 40 takes over the entry of 20 where it stands, which leaves the index out of descending
    // order. A search that relies on sorted entries would go wrong here.
    EXPECT_EQ(order(), (std::vector<std::string>{"30", "40", "10"}));
    // Freeing 30 and posting 41: 41 goes to 30's old slot.
    DIRFILE gone;
    ASSERT_TRUE(READDIR("30", gone));
    gone.KILLFLAG = true;
    gone.DUSE = false;
    WRITEDIR(gone, "30");
    // A freed record keeps its entry, marked as not in use, until a new number takes the slot;
    // only then does 30 stop being found.
    EXPECT_FALSE(MSGINDEX.front().FUSE);
    WRITEDIR(record("41"), "41");
    EXPECT_EQ(GETSEEKNUMBER("41"), 0);
    EXPECT_EQ(GETSEEKNUMBER("30"), -1);
    EXPECT_TRUE(NUMBERINUSE(41));
    EXPECT_FALSE(NUMBERINUSE(30));
}

TEST_F(MessageIndex, AppendMemOrdersAsText) {
    // The comparison goes character by character, so "5" stands before "1000", and "1000" before
    // its own beginning, "100".
    for (const char* n : {"100", "99", "1000", "5", "99"}) APPENDMEM(record(n), 0);
    EXPECT_EQ(order(), (std::vector<std::string>{"99", "99", "5", "1000", "100"}));
}

TEST_F(MessageIndex, IndexFilledDirectlyIsSearched) {
    load({{.number = "1"}, {.number = "2"}});
    DIRNODE n;
    n.FNUMBER = "9";
    n.FSEEK = 4;
    n.FUSE = true;
    // This replaces the entries without LOADINDEX or WRITEDIR. The searches must follow what
    // MSGINDEX holds now, not anything remembered from the load above.
    MSGINDEX.assign({n});
    EXPECT_EQ(GETSEEKNUMBER("9"), 4);
    EXPECT_EQ(GETSEEKNUMBER("1"), -1);
    EXPECT_TRUE(NUMBERINUSE(9));
}

TEST_F(MessageIndex, MessageFileNames) {
    // The last digit of the number picks the directory, so 123 goes to MSG3. If the name is taken,
    // .A is tried and then .B, so an existing file is not overwritten.
    EXPECT_EQ(MSGFILEPATH("123"), PATH_MSG + "MSG3\\123");
    put("MSG3/123", "x");
    EXPECT_EQ(MSGFILEPATH("123"), PATH_MSG + "MSG3\\123.A");
    put("MSG3/123.A", "x");
    EXPECT_EQ(MSGFILEPATH("123"), PATH_MSG + "MSG3\\123.B");
}

// The size is right-aligned in five columns and stops at 99999: 123 gives two blanks and "123",
// while 100000 would need a sixth column.
TEST_F(MessageIndex, FileSizeText) {
    const struct {
        std::size_t size;
        const char* text;
    } cases[] = {
        {0, "    0"}, {123, "  123"}, {99999, "99999"}, {100000, "99999"}, {123456, "99999"}};
    for (const auto& c : cases) {
        put("f", std::string(c.size, 'x'));
        EXPECT_EQ(FILESIZETEXT(path("f")), c.text) << c.size;
    }
    EXPECT_FALSE(FILEEXIST(""));
    EXPECT_FALSE(FILEEXIST(path("MSG1")));  // a directory is no file
    EXPECT_TRUE(FILEEXIST(path("f")));
}

}  // namespace
}  // namespace sola
