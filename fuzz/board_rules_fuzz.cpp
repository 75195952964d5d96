// sola.dat as a sysop may have edited it: the rule of each line, matched
// against the words of the file taken as addressees and destination BBSs.
// A rule must name a board a bulletin can be kept on.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/text_lines.h"
#include "server/messages/board_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    const std::vector<std::string> lines = platform::split_lines(fuzz::text(data, size));
    std::vector<std::string_view> words;
    for (const std::string& line : lines)
        for (std::size_t b = line.find_first_not_of(' '); b != std::string::npos;) {
            const std::size_t e = std::min(line.find(' ', b), line.size());
            words.push_back(std::string_view(line).substr(b, std::min<std::size_t>(e - b, 6)));
            b = line.find_first_not_of(' ', e);
        }
    for (std::size_t k = 0; k < lines.size() && k < RULELINES; ++k) {
        const BOARDRULE rule = RULEOFLINE(lines[k]);
        if (rule.RULETEXT.empty()) continue;
        fuzz::require(rule.RULEBOARD >= 'A' && rule.RULEBOARD <= 'Z' && rule.RULEBOARD != 'P',
                      "a rule names a board A to Z other than P");
        for (std::size_t w = 0; w < words.size() && w < 64; ++w)
            RULEMATCH(rule, words[w], words[w]);
    }
    return 0;
}
