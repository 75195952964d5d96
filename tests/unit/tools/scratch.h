// A scratch data directory for the tools' tests, with files written and
// read byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/soladef.h"
#include "tests/unit/support/scratch_dir.h"
#include "tests/unit/tools/raw_record.h"

namespace sola::testing {

// The shared scratch directory with the console in memory, as the tools
// write their screens.
class ToolScratchDir : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        CONSOLEINIT(ConsoleMode::Memory);
    }
};

}  // namespace sola::testing
