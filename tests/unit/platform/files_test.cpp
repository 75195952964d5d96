// DOS path forms, case-insensitive lookup, and the line reader, on a
// scratch directory that each test makes and removes.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text_lines.h"

namespace sola::platform {
namespace {

// Works through host_path case by case: the drive letter goes, with or without a backslash after
// it, and so does a leading backslash, which leaves a path relative to the current directory.
// "A:\\BBS\\DAT\\" loses "A:" and the root backslash and ends as "BBS/DAT/". A leading forward
// slash stays, so a real Linux path remains absolute. Letter case is left alone here; finding the
// right case is the job of find_path.
TEST(HostPath, DosFormsBecomeRelativeLinuxPaths) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"A:\\BBS\\DAT\\", "BBS/DAT/"},
        {"c:\\MSG\\", "MSG/"},
        {"A:BBS\\", "BBS/"},
        {"\\BBS\\HLP\\", "BBS/HLP/"},
        {"dat/", "dat/"},
        {"/srv/bbs/dat/", "/srv/bbs/dat/"},
        {"", ""},
        {"SOLA.DIR", "SOLA.DIR"},
        {"msgs\\MSG3", "msgs/MSG3"},
    };
    for (const auto& c : cases) EXPECT_EQ(host_path(c.in), c.out) << c.in;
}

// Moves the process into a fresh directory so that the tests can use short relative names. The
// current directory belongs to the whole process, so it has to be put back after each test.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/sola_files_XXXXXX";
        // mkdtemp writes the final name over the X's, which is why tmpl is a writable array and is
        // read only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // Leave the directory before deleting it, or the process would be left standing in a
        // removed one.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next line of a test looks for them.
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir_, old_;
};

TEST_F(ScratchDir, ExistingNamesAreFoundInAnyCase) {
    std::filesystem::create_directories("Dat/msg3");
    write("Dat/SOLA.num", "1");
    struct Case {
        const char* asked;
        const char* found;
    } cases[] = {
        {"DAT/SOLA.NUM", "Dat/SOLA.num"},
        {"A:\\DAT\\sola.NUM", "Dat/SOLA.num"},
        {"dat/MSG3/", "Dat/msg3/"},
        {"DAT/NEW.FILE", "Dat/NEW.FILE"},  // a new file keeps its spelling
        {"NODIR/Sub/X", "NODIR/Sub/X"},    // nothing past a missing part is guessed
    };
    for (const auto& c : cases) EXPECT_EQ(find_path(c.asked), c.found) << c.asked;

    // open_file must take the same DOS separators and loose case as find_path; reading the '1'
    // shows that it reached Dat/SOLA.num.
    std::FILE* f = open_file("dat\\sola.num", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), '1');
    std::fclose(f);
}

TEST_F(ScratchDir, AnExactMatchWinsOverAnotherCase) {
    // These are two separate files only on a case-sensitive file system.
    write("sola.num", "lower");
    write("SOLA.NUM", "upper");
    EXPECT_EQ(find_path("SOLA.NUM"), "SOLA.NUM");
    EXPECT_EQ(find_path("sola.num"), "sola.num");
}

TEST_F(ScratchDir, NewFileIsCreatedAsSpelled) {
    std::FILE* f = open_file("USER.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists("USER.DAT"));
    EXPECT_TRUE(file_exists("user.dat"));
}

TEST_F(ScratchDir, DirectoriesAndFreeSpace) {
    EXPECT_TRUE(make_directory("MSG0"));
    EXPECT_TRUE(is_directory("msg0"));
    EXPECT_FALSE(make_directory("msg0"));  // already there, under another case
    EXPECT_TRUE(change_directory("Msg0"));
    // The name on disk is reported, not the spelling that was asked for.
    EXPECT_EQ(std::filesystem::current_path().filename(), "MSG0");
    EXPECT_GT(free_bytes(""), 0);
    EXPECT_EQ(free_bytes("no/such/dir"), -1);
}

TEST_F(ScratchDir, LinesEndWithCrLfLfOrALoneCr) {
    // CR LF counts as one end, so the "\r\n\r\n" gives a single empty line, and the text after the
    // last end still comes out as a line: six in all.
    write("mixed.txt", "dos\r\nunix\nmac\rempty next\r\n\r\nlast without end");
    TextLines lines("MIXED.TXT");
    ASSERT_TRUE(lines.is_open());
    std::vector<std::string> got;
    std::string line;
    while (lines.next(line)) got.push_back(line);
    const std::vector<std::string> want = {"dos",        "unix", "mac",
                                           "empty next", "",     "last without end"};
    EXPECT_EQ(got, want);
    EXPECT_EQ(split_lines("dos\r\nunix\nmac\rempty next\r\n\r\nlast without end"), want);
}

// An end closes a line rather than separating two, so "a\r" is one line and an empty file has
// none. In the last case the CR follows a Shift-JIS lead byte and must still end the line.
TEST_F(ScratchDir, LineReaderEdges) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"one line end only", "\n", {""}},
        {"CR at the very end", "a\r", {"a"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"Shift-JIS bytes pass", "\x83\x41\x83\x0d", {"\x83\x41\x83"}},
    };
    for (const auto& c : cases) {
        write("t.txt", c.bytes);
        TextLines lines("t.txt");
        std::vector<std::string> got;
        std::string line;
        while (lines.next(line)) got.push_back(line);
        EXPECT_EQ(got, c.lines) << c.what;
        // The file reader and the in-memory splitter have to agree on the same bytes.
        EXPECT_EQ(split_lines(c.bytes), c.lines) << c.what;
    }
    EXPECT_FALSE(TextLines("missing.txt").is_open());
}

}  // namespace
}  // namespace sola::platform
