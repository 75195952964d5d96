// The parts of an S line. Each keyword is searched with its blanks, so an
// addressee like "QA1ABC@QB1SOL" keeps its "@" out of the " @ " part.
#include "server/messages/send_line.h"

#include "common/callsign.h"
#include "common/soladef.h"

namespace sola {
namespace {

constexpr std::string_view UPLOAD = " << ";

// The word after a keyword: leading blanks skipped, cut at the next blank.
bool wordafter(std::string_view line, std::string_view key, std::string_view& word) {
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) return false;
    std::string_view rest = line.substr(at + key.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    word = rest.substr(0, rest.find(' '));
    return true;
}

std::string_view trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

bool SPLITSEND(std::string_view caller, std::string_view line, DIRFILE& record) {
    std::string_view to = line.size() > 2 ? line.substr(2) : std::string_view();
    to = to.substr(0, to.find(' '));
    to = to.substr(0, to.find('@'));
    record.TOCALL = to;

    std::string_view word;
    if (wordafter(line, " @ ", word)) {
        const std::size_t dot = word.find('.');
        if (record.SETBOARD == 'P' && dot != std::string_view::npos) {
            record.TOBBS = word.substr(0, dot);
            record.LOCATION = word.substr(dot);
        } else {
            record.TOBBS = word;
        }
    } else {
        record.TOBBS = BBS_CALL.view();
    }

    if (wordafter(line, " < ", word) && !word.empty() && CHECKCALLSIGN(word))
        record.FROMCALL = word;
    else
        record.FROMCALL = caller.substr(0, 6);

    return line.find(UPLOAD) != std::string_view::npos;
}

std::string UPLOADNAME(std::string_view line) {
    const std::size_t at = line.find(UPLOAD);
    if (at == std::string_view::npos) return {};
    return std::string(trim(line.substr(at + UPLOAD.size())));
}

}  // namespace sola
