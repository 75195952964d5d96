// The answer is the characters at the places, with a few characters on
// either side, as a sysop hides them from a listener.
#include "support/sysop_key.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sstream>

namespace sola::e2e {

void write_sysop_keys(const TempDir& dir, std::string_view lines, unsigned mode) {
    dir.write("dat/SYSOP.KEY", lines);
    ::chmod((dir / "dat/SYSOP.KEY").c_str(), mode);
}

std::string answer_challenge(Caller& c, std::string_view secret, std::string* sent) {
    c.link().take();
    c.send_line("SYSOP");
    EXPECT_TRUE(c.wait_for("> ")) << c.link().received();
    EXPECT_TRUE(c.wait_for("\r\n")) << c.link().received();
    const std::string question = c.link().take();
    std::istringstream places(question.substr(question.find("> ") + 2));
    std::string answer = "xy";
    for (std::size_t k = 0; places >> k;)
        answer += k >= 1 && k <= secret.size() ? secret[k - 1] : '?';
    answer += "zw";
    if (sent) *sent = answer;
    c.send_line(answer);
    EXPECT_TRUE(c.wait_for(" >\r\n")) << c.link().received();
    return c.link().take();
}

}  // namespace sola::e2e
