// A throw-away installation for the message and identifier tests: a fresh
// directory that is the data and message directory, the shared state back
// to its start values, and helpers that write files byte by byte.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/soladef.h"
#include "server/messages/message_index.h"
#include "tests/unit/support/scratch_dir.h"

namespace sola::testing {

class Installation : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        PATH_MSG = dir_ + "/";
        BBS_CALL = "QB1SOL";
        for (const char* d : SETMSGDIR)
            std::filesystem::create_directory(dir_ + "/" + std::string(d, 4));
        MAXIMAMNUMBER = MINIMAMNUMBER = 0;
        LOADINDEX();  // no SOLA.DIR yet: an empty index
    }
};

// One 280-byte record laid out by hand: number, board, addressee, date,
// time, and the flags at their offsets.
struct RawRecord {
    std::string number;
    char board = 'B';
    std::string to = "ALL";
    std::string rdate = "261201";
    std::string rtime = "1200";
    bool kill = false;
    bool use = true;
    std::string filepath;
};

inline void putstr(std::string& rec, std::size_t off, std::string_view s) {
    rec[off] = static_cast<char>(s.size());
    std::memcpy(rec.data() + off + 1, s.data(), s.size());
}

inline std::string rawrecord(const RawRecord& r) {
    std::string rec(280, '\0');
    putstr(rec, 0, r.number);
    rec[19] = r.board;
    putstr(rec, 20, r.to);
    putstr(rec, 27, "QB1SOL");
    putstr(rec, 34, "QA1ABC");
    putstr(rec, 48, r.rdate);
    putstr(rec, 55, r.rtime);
    putstr(rec, 72, "subject " + r.number);
    putstr(rec, 160, r.filepath);
    rec[200] = r.kill ? 1 : 0;
    rec[277] = r.use ? 1 : 0;
    return rec;
}

}  // namespace sola::testing
