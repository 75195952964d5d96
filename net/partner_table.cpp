// The partner table's reader.
#include "net/partner_table.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sim/callsign.h"
#include "sim/net.h"

namespace sola::net {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Takes the next word off the front of `rest` and returns it as a view into the same text, empty
// when none is left. From " send  x" it returns "send" and leaves "  x".
std::string_view next_word(std::string_view& rest) {
    std::size_t i = 0;
    while (i < rest.size() && blank(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !blank(rest[j])) ++j;
    const std::string_view w = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return w;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Callers test for a negative value, as 0 is a valid digit.
    return -1;
}

// A step's text: one quoted string with escapes, or one bare word.
std::optional<std::string> step_text(std::string_view rest, std::string& why) {
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
    if (rest.empty()) {
        why = "the step has no text";
        return std::nullopt;
    }
    if (rest.front() != '"') {
        // A stray quote is refused as well, so a forgotten opening quote is reported instead of
        // becoming part of the text.
        if (rest.find_first_of(" \t\"") != std::string_view::npos) {
            why = "a text with blanks or quotes must be in quotes";
            return std::nullopt;
        }
        return std::string(rest);
    }
    std::string out;
    // Starts behind the opening quote and stops at the first quote not preceded by a backslash, or
    // at the end of the text.
    std::size_t i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
        if (rest[i] != '\\') {
            out += rest[i];
            continue;
        }
        // A backslash as the last character leaves i at the end, which is reported below as an
        // unclosed quote.
        if (++i >= rest.size()) break;
        switch (rest[i]) {
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'x': {
                // The length is tested before each digit is read, so "\x4 at the end of a line
                // gives -1 rather than reading past it.
                const int hi = i + 1 < rest.size() ? hex_digit(rest[i + 1]) : -1;
                const int lo = i + 2 < rest.size() ? hex_digit(rest[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    why = "\\x wants two hex digits";
                    return std::nullopt;
                }
                // \x0d gives 0 * 16 + 13, a carriage return. Any byte can be written this way,
                // zero included.
                out += static_cast<char>(hi * 16 + lo);
                // Leaves i on the second digit; the loop's own step then moves past it.
                i += 2;
                break;
            }
            default:
                why = std::string("unknown escape \\") + rest[i];
                return std::nullopt;
        }
    }
    if (i >= rest.size()) {
        why = "the quote is not closed";
        return std::nullopt;
    }
    // i is at the closing quote, which must be the last character, since trailing blanks were
    // removed above.
    if (i + 1 != rest.size()) {
        why = "text after the closing quote";
        return std::nullopt;
    }
    // Catches "" in quotes. As an expect, an empty text would be met at once without waiting for
    // the partner.
    if (out.empty()) {
        why = "the step has no text";
        return std::nullopt;
    }
    return out;
}

std::optional<Partner> partner_line(std::string_view rest, std::string& why) {
    Partner p;
    // The words are taken in the order of the line. A missing one comes out empty, so the tests
    // below also catch lines that are too short.
    const auto call = sim::normal_callsign(next_word(rest));
    const std::string_view host = next_word(rest);
    const std::string_view port = next_word(rest);
    const std::string_view kind = next_word(rest);
    if (!call) {
        why = "not a callsign";
        return std::nullopt;
    }
    // Port 0 parses as a number but cannot be called, so it is refused here.
    if (host.empty() || !sim::parse_port(port, p.port) || p.port == 0) {
        why = "a partner line is CALL HOST PORT [telnet|raw]";
        return std::nullopt;
    }
    if (!kind.empty() && kind != "telnet" && kind != "raw") {
        why = "the kind is telnet or raw";
        return std::nullopt;
    }
    if (!next_word(rest).empty()) {
        why = "too many words";
        return std::nullopt;
    }
    p.call = *call;
    p.host = host;
    // Without a fourth word the partner is a telnet one.
    p.telnet = kind != "raw";
    return p;
}

}  // namespace

const Partner* PartnerTable::find(std::string_view call) const {
    // Both sides are compared in normal form, since partner_line() stores it. The pointer returned
    // is good until `partners` changes.
    const auto want = sim::normal_callsign(call);
    if (!want) return nullptr;
    for (const Partner& p : partners) {
        if (p.call == *want) return &p;
    }
    return nullptr;
}

// Reads line by line and goes on after an error, so `errors` gets every bad line with its number.
// Lines that parsed are in the result even then; the caller decides whether to use it.
PartnerTable parse_partner_table(std::string_view text, std::vector<std::string>& errors) {
    PartnerTable t;
    int number = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline; then all of the text is used up and the loop ends.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Counted before blank lines and comments are skipped, so the numbers match those in an
        // editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A copy is searched, so partner_line() still gets the whole line, while step_text() gets
        // what follows the first word.
        std::string_view probe = line;
        const std::string_view first = next_word(probe);
        if (first.empty() || first.front() == '#') continue;
        std::string why;
        // The first character decides: a line that starts with a blank is a step of the latest
        // partner, any other is a new partner.
        if (!blank(line.front())) {
            if (auto p = partner_line(line, why)) {
                if (t.find(p->call)) {
                    why = "a second entry for " + p->call;
                } else {
                    t.partners.push_back(std::move(*p));
                    continue;
                }
            }
        } else if (t.partners.empty()) {
            why = "a step before the first partner";
        } else if (first != "expect" && first != "send") {
            why = "a step is expect or send";
        } else if (auto s = step_text(probe, why)) {
            const auto kind = first == "expect" ? ScriptStep::Kind::Expect : ScriptStep::Kind::Send;
            t.partners.back().steps.push_back(ScriptStep{kind, std::move(*s)});
            continue;
        }
        // Reached only by lines that failed, as the good ones continue above; `why` has been set
        // on each way here.
        errors.push_back("line " + std::to_string(number) + ": " + why);
    }
    return t;
}

// Gives a complete table or throws: a file that cannot be read, has open permissions or contains
// one bad line yields no table at all.
PartnerTable load_partner_table(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    // Mode 0600 passes, while 0640 or 0644 is refused because of the group's read bit.
    if (st.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) {
        throw std::runtime_error(path +
                                 ": holds passwords but group or others may read or change it "
                                 "(chmod 600 " +
                                 path + ")");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    PartnerTable t = parse_partner_table(text.str(), errors);
    // Only the first error is reported.
    if (!errors.empty()) throw std::runtime_error(path + ": " + errors.front());
    return t;
}

}  // namespace sola::net
