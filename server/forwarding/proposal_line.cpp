// The proposal line of the batch exchange, written by the offering side and
// read back into a directory record by the receiving side, and the reading
// of the answer letters.
#include "server/forwarding/proposal_line.h"

#include <algorithm>

#include "server/messages/bid_store.h"
#include "server/messages/message_file.h"
#include "server/messages/message_number.h"

namespace sola {

std::string PROPOSALLINE(const DIRFILE& record) {
    std::string line = "FB ";
    line += record.SETBOARD == 'P' ? 'P' : 'B';
    // TOBBS and LOCATION are joined without a blank because LOCATION starts with its own dot:
    // "BB2BB" and ".EU" go out as the single field "BB2BB.EU".
    line += " " + record.FROMCALL + " " + record.TOBBS + record.LOCATION + " " + record.TOCALL +
            " " + BIDOFRECORD(record) + " " + SETNUMBER(record.SIZE);
    if (line.size() > PROPOSALMAX) line.resize(PROPOSALMAX);
    return line;
}

namespace {

// The text up to the next blank; rest keeps what follows that blank.
std::string_view nextfield(std::string_view& rest) {
    // Without a blank, find gives npos and substr takes all that is left, so the last field needs
    // no closing blank. Two blanks in a row yield an empty field, which shifts the fields after
    // it.
    const auto blank = rest.find(' ');
    const std::string_view field = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    return field;
}

// The size field as the SIZE field keeps it: 99999 for one that does
// not fit, rather than its first five digits.
NUMSTR proposedsize(std::string_view rest) {
    const NUMSTR size = SETNUMBER(rest);
    std::string_view field = rest.substr(std::min(rest.find_first_not_of(' '), rest.size()));
    field = field.substr(0, field.find(' '));
    const auto digits =
        std::count_if(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits > 5 ? NUMSTR(std::to_string(MAXSIZETEXT)) : size;
}

}  // namespace

void PARSEPROPOSAL(std::string_view line, DIRFILE& record) {
    const auto first = line.find(' ');
    std::string_view rest =
        first == std::string_view::npos ? std::string_view() : line.substr(first + 1);

    const std::string_view kind = nextfield(rest);
    record.SETBOARD = kind.starts_with('P') ? 'P' : DEFBOARD;
    record.FROMCALL = nextfield(rest);
    const std::string_view dest = nextfield(rest);
    record.TOCALL = nextfield(rest);
    record.MAILBID = nextfield(rest);
    record.SIZE = proposedsize(rest).view();

    // Only private mail keeps the hierarchical part of its destination.
    const auto dot = dest.find('.');
    record.TOBBS = dest.substr(0, dot);
    if (dot != std::string_view::npos && record.SETBOARD == 'P')
        record.LOCATION = dest.substr(dot);
    else
        record.LOCATION.clear();
}

PROPOSALKIND PROPOSALKINDOF(std::string_view line) {
    // The length test keeps an empty or one-character line from being read past its end; such a
    // line counts as a proposal, like "FB".
    switch (line.size() > 1 ? line[1] : '\0') {
        case '>':
            return PROPOSALKIND::ENDOFBLOCK;
        case 'F':
            return PROPOSALKIND::NOMORE;
        case 'Q':
            return PROPOSALKIND::QUIT;
        default:
            return PROPOSALKIND::PROPOSAL;
    }
}

std::vector<ANSWER> READANSWER(std::string_view letters, std::size_t count) {
    std::vector<ANSWER> verdicts;
    // Stops at count verdicts, so surplus letters are ignored, or when the letters run out.
    for (std::size_t at = 0; verdicts.size() < count && at < letters.size();) {
        const char letter = letters[at++];
        switch (letter) {
            case '+':
            case 'H':
            case 'Y':
                verdicts.push_back(ANSWER::SEND);
                break;
            case '-':
            case 'R':
            case 'E':
            case 'N':
                verdicts.push_back(ANSWER::REFUSED);
                break;
            // The offset digits are skipped so that they don't answer the next proposals: "+!120-"
            // for three proposals gives SEND, DEFERRED, REFUSED, whereas an unskipped "1" would
            // take the third place.
            case '!':
            case 'A':
                while (at < letters.size() && letters[at] >= '0' && letters[at] <= '9') ++at;
                verdicts.push_back(ANSWER::DEFERRED);
                break;
            default:
                verdicts.push_back(ANSWER::DEFERRED);
        }
    }
    // Fills up a short answer, so the result has exactly count entries: "+" for three proposals
    // gives SEND, DEFERRED, DEFERRED.
    verdicts.resize(count, ANSWER::DEFERRED);
    return verdicts;
}

}  // namespace sola
