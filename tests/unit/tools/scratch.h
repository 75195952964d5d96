// A scratch data directory for the tools' tests, files written and read
// byte for byte, and a directory record laid out by hand at its offsets.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/soladef.h"

namespace sola::testing {

class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/sola-tools-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        INITSOLADEF();
        PATH_DAT = dir_ + "/";
        CONSOLEINIT(ConsoleMode::Memory);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }
    void put(std::string_view name, std::string_view bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string get(std::string_view name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }

    std::string dir_;
};

// A directory record: the number at offset 0, a subject and a file path that
// show whether the rest of the record stayed, KILLFLAG at 200, DUSE at 277.
inline std::string rawrecord(std::string_view number, bool use = true, bool kill = false) {
    std::string rec(280, '\0');
    auto put = [&](std::size_t off, std::string_view s) {
        rec[off] = static_cast<char>(s.size());
        std::memcpy(rec.data() + off + 1, s.data(), s.size());
    };
    put(0, number);
    rec[19] = 'B';
    put(72, "subject " + std::string(number));
    put(160, "MSG0\\" + std::string(number));
    rec[200] = kill ? 1 : 0;
    rec[277] = use ? 1 : 0;
    return rec;
}

// The number text of record i of a directory file.
inline std::string number_at(const std::string& dir, std::size_t i) {
    const std::size_t off = i * 280;
    return dir.substr(off + 1, static_cast<unsigned char>(dir[off]));
}

}  // namespace sola::testing
