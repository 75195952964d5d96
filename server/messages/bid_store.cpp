// FWD.BID is a text file of lines "YYMMDD identifier", in the order filed,
// CR LF ended. Scans yield every 200 lines and set the task's lock entry so
// that no line is appended between two reads of another task.
#include "server/messages/bid_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "common/case.h"
#include "common/dates.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "server/core/file_faults.h"
#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"

namespace sola {

namespace {

constexpr int LINESPERTURN = 200;

std::string bidfile() {
    return PATH_DAT + std::string_view(FWDBID);
}

bool anylocked() {
    for (const bool b : ISLOCKBIDFILE)
        if (b) return true;
    return false;
}

// Calls seen with the identifier of each line of FWD.BID, in the order
// filed, until it returns false; yields every LINESPERTURN lines. Without
// the file it sees nothing.
template <typename SEEN>
void scanbids(SEEN seen) {
    platform::TextLines in(bidfile());
    std::string l;
    for (int n = 1; in.next(l); ++n) {
        if (!seen(BIDOFLINE(l))) return;
        if (n % LINESPERTURN == 0) NEXTTASK();
    }
}

// Whether the file's last byte is neither CR nor LF.
bool endsopen(std::FILE* f) {
    if (std::fseek(f, -1, SEEK_END) != 0) return false;  // empty
    const int c = std::fgetc(f);
    std::fseek(f, 0, SEEK_END);  // a write after a read needs a seek between
    return c != EOF && c != '\n' && c != '\r';
}

}  // namespace

std::string_view BIDOFLINE(std::string_view line) {
    return line.size() <= 7 ? std::string_view{} : line.substr(7, 12);
}

BIDSTR BIDDEFAULT(std::string_view number) {
    return std::string(number) + "_" + BBS_CALL;
}

BIDSTR BIDOFRECORD(const DIRFILE& record) {
    return record.MAILBID.empty() ? BIDDEFAULT(record.MAILNUMBER) : record.MAILBID;
}

std::string_view LINEBID(std::string_view line) {
    const auto at = line.find(" $");
    if (at == std::string_view::npos) return {};
    std::string_view b = line.substr(at + 2, 12);
    while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
    return b;
}

bool OWNDEFAULTBID(std::string_view bid) {
    const std::size_t digits = bid.find_first_not_of("0123456789");
    return digits != 0 && digits != std::string_view::npos && bid[digits] == '_' &&
           UPPERCASE(BIDDEFAULT(bid.substr(0, digits)).view()) == UPPERCASE(bid);
}

namespace {

// The k-th identifier a message of this number may take: its default one,
// then the number with A .. Z, AA .. ZZ before "_" + BBS_CALL. Letters keep
// these out of the default form, which numbers handed out later take.
BIDSTR candidate(std::string_view number, int k) {
    std::string letters;
    for (int n = k; n > 0; n = (n - 1) / 26)
        letters.insert(0, 1, static_cast<char>('A' + (n - 1) % 26));
    return std::string(number) + letters + "_" + BBS_CALL;
}

constexpr int CANDIDATES = 1 + 26 + 26 * 26;

// The first candidate FWD.BID does not hold. A base renumbered or restored
// from a copy hands out numbers whose default identifiers were filed long
// ago, and the partners would refuse every such message as known.
BIDSTR freshdefault(std::string_view number) {
    std::vector<std::string> taken;
    scanbids([&](std::string_view b) {
        if (b.starts_with(number)) taken.emplace_back(b);
        return true;
    });
    for (int k = 0; k < CANDIDATES; ++k) {
        const BIDSTR c = candidate(number, k);
        if (std::find(taken.begin(), taken.end(), c.view()) == taken.end()) return c;
    }
    return BIDDEFAULT(number);
}

}  // namespace

bool BIDCHECK(std::string_view line, BIDSTR& bid, std::string_view number) {
    ISLOCKBIDFILE[CN] = true;
    bool dup = false;
    const std::string_view b = LINEBID(line);
    // An empty " $" names nothing: it would be filed as a line without an
    // identifier and proposed as an empty field, so the default stands.
    if (!b.empty()) {
        bid = b;
        BIDSTR5[CN][0] = b;
        scanbids([&](std::string_view filed) {
            dup = filed == b;
            return !dup;
        });
    } else {
        bid = freshdefault(number);
    }
    ISLOCKBIDFILE[CN] = false;
    return !dup;
}

bool BIDAPPEND(const BIDSTR& bid) {
    if (bid.empty()) return true;  // a line without one would match every empty proposal
    RSHOLD();                      // the TNC must not send while the disk is written
    while (anylocked()) {
        WAITING();
        NEXTTASK();
    }
    const std::string path = bidfile();
    std::FILE* f = platform::open_file(path, "a+b");
    int err = f ? 0 : errno;
    if (f) {
        // A last line without its end (a file edited by hand, a torn write)
        // would take the new identifier as the rest of its own.
        std::string line = endsopen(f) ? "\r\n" : "";
        const long size = std::ftell(f);
        line += TODAYSTR() + " " + bid + "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fflush(f) != 0)
            err = errno;
        if (std::fclose(f) != 0 && err == 0) err = errno;
        // What went in part is taken back: no torn line is left.
        if (err != 0 && size >= 0) platform::shorten_file(path, size);
    }
    if (err != 0) WRITEFAULT(path, err);
    RSRELEASE();
    errno = err;
    return err == 0;
}

void RELEASEBIDS(int port) {
    for (BIDSTR& b : BIDSTR5[static_cast<std::size_t>(port)]) b.clear();
}

std::string BIDDUPS(int port, std::string answer) {
    const std::size_t n = std::min<std::size_t>(answer.size(), 5);
    CHAN& mine = BIDSTR5[static_cast<std::size_t>(port)];
    // The same bulletin arriving on another port right now.
    for (std::size_t k = 0; k < n; ++k) {
        if (answer[k] != '+') continue;
        bool elsewhere = false;
        for (int p = 1; p < PORTS && !elsewhere; ++p)
            if (p != port)
                for (const BIDSTR& other : BIDSTR5[static_cast<std::size_t>(p)])
                    if (other == mine[k]) elsewhere = true;
        if (elsewhere) {
            mine[k] = "_";
            answer[k] = '=';
        }
    }
    // Twice in this batch: the later proposal of the pair is taken.
    for (std::size_t k = 0; k + 1 < 5 && k < n; ++k) {
        if (answer[k] != '+') continue;
        for (std::size_t j = k + 1; j < 5; ++j)
            if (mine[k] == mine[j]) {
                mine[k] = "_";
                answer[k] = '=';
                break;
            }
    }
    // Already in the store.
    ISLOCKBIDFILE[CN] = true;
    int refusals = 0;
    const auto undecided = [&] { return refusals < 5 && answer.find('+') != std::string::npos; };
    if (undecided()) {
        scanbids([&](std::string_view b) {
            for (std::size_t k = 0; k < n; ++k) {
                if (answer[k] != '+') continue;
                if (mine[k].empty()) {
                    answer[k] = '-';
                } else if (mine[k] == b) {
                    answer[k] = '-';
                    ++refusals;
                }
            }
            return undecided();
        });
    }
    ISLOCKBIDFILE[CN] = false;
    return answer;
}

}  // namespace sola
