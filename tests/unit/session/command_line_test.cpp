// The server's command line: up to three positional speeds, options that
// never shift them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/soladef.h"
#include "server/session/startup.h"

namespace sola {
namespace {

// Runs each argument list through PARSECOMMANDLINE and then SETBAUDRATES, and reads the speeds
// back from the global BAUDRATE, so the two steps are checked as one.
TEST(CommandLine, SpeedsAndOptions) {
    // p1 to p3 are expected in BAUDRATE[1] to [3]. A speed not given stays 9600, while one given
    // but unusable becomes 0 in its own place only: "1200x" yields 0, 9600, 9600.
    struct Case {
        std::vector<const char*> args;
        std::int16_t p1, p2, p3;
        bool headless;
        bool error;
    } cases[] = {
        {{}, 9600, 9600, 9600, false, false},
        {{"1200"}, 1200, 9600, 9600, false, false},
        {{"1200", "2400", "4800"}, 1200, 2400, 4800, false, false},
        {{"--headless", "1200", "--headless", "2400"}, 1200, 2400, 9600, true, false},
        {{"fast"}, 0, 9600, 9600, false, false},      // not a number: 0
        {{" 4800"}, 4800, 9600, 9600, false, false},  // leading blanks allowed
        {{"1200x"}, 0, 9600, 9600, false, false},
        {{"99999"}, 0, 9600, 9600, false, false},  // beyond a 16-bit speed
        {{"1200", "2400", "4800", "300"}, 1200, 2400, 4800, false, false},
        {{"--speed=1200"}, 9600, 9600, 9600, false, true},
    };
    for (const auto& c : cases) {
        // argv[0] is the program name, so the count passed is one more than the arguments of the
        // row.
        std::vector<const char*> argv = {"sola"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandLine cl = PARSECOMMANDLINE(static_cast<int>(argv.size()), argv.data());
        SETBAUDRATES(cl.speeds);
        std::string shown;
        for (auto* a : c.args) shown += std::string(a) + " ";
        EXPECT_EQ(BAUDRATE[1], c.p1) << shown;
        EXPECT_EQ(BAUDRATE[2], c.p2) << shown;
        EXPECT_EQ(BAUDRATE[3], c.p3) << shown;
        EXPECT_EQ(cl.headless, c.headless) << shown;
        EXPECT_EQ(!cl.error.empty(), c.error) << shown;
    }
    // SETBAUDRATES wrote globals that outlive this test, so they are reset here.
    INITSOLADEF();
}

}  // namespace
}  // namespace sola
