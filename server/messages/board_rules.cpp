// The rules are matched word by word: a word of the rule text (from its
// third character on) equals the addressee, or has a "*" at its start or
// end that stands for the rest of the addressee. BBS rules look for
// "@" + TOBBS anywhere in the text.
#include "server/messages/board_rules.h"

#include <cstdlib>

#include "common/case.h"
#include "common/numbers.h"
#include "platform/text_lines.h"
#include "server/core/scheduler.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"

namespace sola {
namespace {

constexpr int RULES_PER_YIELD = 10;

bool hasword(std::string_view text, std::string_view word) {
    if (word.empty()) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t b = text.find_first_not_of(' ', at);
        if (b == std::string_view::npos) return false;
        const std::size_t e = std::min(text.find(' ', b), text.size());
        if (text.substr(b, e - b) == word) return true;
        at = e;
    }
    return false;
}

// Applies the rules to one message; true when its board changed.
void assign(const std::vector<BOARDRULE>& rules, std::string_view number) {
    DIRFILE record;
    const bool found = READDIR(number, record);
    const char before = record.SETBOARD;
    int count = 0;
    for (const BOARDRULE& rule : rules) {
        if (found && !rule.RULETEXT.empty() && !record.KILLFLAG && record.SETBOARD != 'P' &&
            RULEMATCH(rule, record.TOCALL, record.TOBBS))
            record.SETBOARD = rule.RULEBOARD;
        if (++count % RULES_PER_YIELD == 0) NEXTTASK();
    }
    if (found && record.SETBOARD != before) WRITEDIR(record, number);
}

}  // namespace

bool LOADRULES(std::vector<BOARDRULE>& rules) {
    rules.clear();
    platform::TextLines in(PATH_DAT + std::string_view("sola.dat"));
    if (!in.is_open()) return false;
    std::string line;
    while (rules.size() < RULELINES && in.next(line)) rules.push_back(RULEOFLINE(line));
    return true;
}

BOARDRULE RULEOFLINE(std::string_view raw) {
    const std::string line = UPPERCASE(raw);
    BOARDRULE rule;
    // A line that names no board (a note, a stray character) gives no rule:
    // its board letter would be kept on the message and index the boards.
    if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z' && line[0] != 'P') {
        rule.RULEBOARD = line[0];
        rule.BYBBS = line.size() >= 3 && line[2] == '@';
        std::string text = line + " ";
        for (char& c : text)
            if (c == ',') c = ' ';
        rule.RULETEXT = text;
    }
    return rule;
}

bool RULEMATCH(const BOARDRULE& rule, std::string_view tocall, std::string_view tobbs) {
    const std::string_view text = rule.RULETEXT.view();
    if (rule.BYBBS)
        return !tobbs.empty() && text.find("@" + std::string(tobbs)) != std::string_view::npos;
    const std::string_view words = text.substr(std::min<std::size_t>(2, text.size()));
    const std::string to(tocall);
    if (text.find('*') == std::string_view::npos) return hasword(words, to);
    if (hasword(words, to + "*") || hasword(words, to) || hasword(words, "*" + to)) return true;
    for (std::size_t k = 1; k <= to.size(); ++k) {
        if (hasword(words, "*" + to.substr(to.size() - k)) || hasword(words, to.substr(0, k) + "*"))
            return true;
    }
    return false;
}

void SETBOARDS(int mode) {
    std::vector<BOARDRULE> rules;
    if (LOADRULES(rules)) {
        if (mode == 1) {
            assign(rules, REMAKENUMBER[CN].view());
        } else {
            std::string number = HIGHNUMBER().str();
            for (;;) {
                assign(rules, number);
                std::int32_t n = 0;
                if (!parse_decimal(number, n) || n <= MINIMAMNUMBER) break;
                // The next lower live number.
                char board = 0;
                LASTSTR written;
                bool live = false;
                while (!live) {
                    number = DECNUMBER(number);
                    if (!parse_decimal(number, n) || n < MINIMAMNUMBER || n < 1) break;
                    live = LOOKUPINDEX(number, board, written);
                    if (!live) NEXTTASK();
                }
                if (!live) break;
            }
        }
    }
    // Only the whole re-assignment answers the console's request; a posting
    // that re-assigns its own message must not cancel one still to come.
    if (mode == 3) RELOCATEFLG = false;
}

}  // namespace sola
