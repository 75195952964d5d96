// The DEVICE lines of CONFIG.BBS as the terminal reads them.
#include "terminal/device_lines.h"

#include <gtest/gtest.h>

#include "terminal/terminal_bench.h"

namespace sola::kotori::testing {
namespace {

using DeviceLines = TerminalBench;

TEST_F(DeviceLines, KeysInAnyCaseValuesTrimmedLastLineWins) {
    // The file is stored in lower case and mixes CR LF with bare LF line ends. DEVICE2 stands
    // twice and port 7002 wins as the later line; the commented DEVICE1 line does not count.
    put("config.bbs",
        "; DEVICE1 /dev/commented\r\n"
        "NAME Test\r\n"
        "device1\t /dev/ttyUSB0 \t\r\n"
        "DEVICE2 rfc2217://127.0.0.1:7001\n"
        "DEVICE2 tcp://127.0.0.1:7002\n"
        "DEVICE4 /dev/ttyS4\n"
        "DEVICE3\n"
        "DEVICE /dev/ttyS0\n");
    ASSERT_TRUE(READDEVICES());  // found under another case
    EXPECT_EQ(DEVICE[1], "/dev/ttyUSB0");
    EXPECT_EQ(DEVICE[2], "tcp://127.0.0.1:7002");
    EXPECT_EQ(DEVICE[3], "") << "a key without a separator is no line";
}

TEST_F(DeviceLines, MissingConfigurationLeavesNoDevice) {
    // A stale value shows that the table is emptied even when the read fails; otherwise a port
    // would keep a device no configuration names.
    DEVICE[2] = "left over";
    EXPECT_FALSE(READDEVICES());
    EXPECT_EQ(DEVICE[2], "");
}

}  // namespace
}  // namespace sola::kotori::testing
