// A scratch directory that is the data directory of a test, with the shared
// state back to its start values and files written and read byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/soladef.h"

namespace sola::testing {

class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/sola-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        INITSOLADEF();
        PATH_DAT = dir_ + "/";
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

}  // namespace sola::testing
