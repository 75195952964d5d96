// SOLA.DIR is a file of 280-byte records with no header; record i lies at
// byte 280 x i and never moves while the server runs. MSGINDEX holds one
// entry per record in index order (descending by number text, as entries
// were inserted), with side tables so that no lookup walks it: the entries
// by number, and the free slots by numeric number.
#include "server/messages/message_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "platform/files.h"
#include "server/core/file_faults.h"
#include "server/core/scheduler.h"
#include "server/core/status_screen.h"
#include "server/forwarding/reject_list.h"
#include "server/messages/message_number.h"
#include "server/tnc/channel_routines.h"

namespace sola {

namespace {

using Node = std::list<DIRNODE>::iterator;

// Entries by number text. A number in its usual form ("1" to "99999") has
// its first entry in a table; more entries of the same number (a damaged or
// hand-edited file) and numbers in any other form go to a map.
std::vector<Node> BYVALUE;
std::unordered_multimap<std::string, Node> OTHERS;
// Free slots ordered by numeric number, then position; a number that does
// not convert sorts last.
std::map<std::pair<std::int64_t, std::int32_t>, Node> FREESLOTS;

constexpr int TOPNUMBER = 99999;
std::size_t TRACKED = 0;  // entries the side tables know

std::string dirfile() {
    return PATH_DAT + std::string_view(BBS_DIR);
}

// The table slot of a number in its usual form, or 0.
int usual(std::string_view t) {
    if (t.empty() || t.size() > 5 || t[0] == '0') return 0;
    int v = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

Node& slot(int v) {
    if (BYVALUE.empty()) BYVALUE.assign(TOPNUMBER + 1, MSGINDEX.end());
    return BYVALUE[static_cast<std::size_t>(v)];
}

std::pair<std::int64_t, std::int32_t> freekey(const DIRNODE& n) {
    std::int32_t v = 0;
    const std::int64_t k =
        parse_decimal(n.FNUMBER, v) ? v : std::numeric_limits<std::int64_t>::max();
    return {k, n.FSEEK};
}

void track(Node it) {
    ++TRACKED;
    const int v = usual(it->FNUMBER);
    if (v > 0 && slot(v) == MSGINDEX.end())
        slot(v) = it;
    else
        OTHERS.emplace(it->FNUMBER.str(), it);
    if (!it->FUSE) FREESLOTS.emplace(freekey(*it), it);
}

void untrack(Node it) {
    --TRACKED;
    const int v = usual(it->FNUMBER);
    auto [b, e] = OTHERS.equal_range(it->FNUMBER.str());
    if (v > 0 && slot(v) == it) {
        slot(v) = MSGINDEX.end();
        if (b != e) {  // another entry of the number takes the table slot
            slot(v) = b->second;
            OTHERS.erase(b);
        }
    } else {
        for (; b != e; ++b)
            if (b->second == it) {
                OTHERS.erase(b);
                break;
            }
    }
    if (!it->FUSE) FREESLOTS.erase(freekey(*it));
}

// MSGINDEX filled or emptied directly (tests build small indexes so) is
// indexed afresh before it is searched.
void insync() {
    if (TRACKED == MSGINDEX.size() && !BYVALUE.empty()) return;
    BYVALUE.assign(TOPNUMBER + 1, MSGINDEX.end());
    OTHERS.clear();
    FREESLOTS.clear();
    TRACKED = 0;
    for (auto it = MSGINDEX.begin(); it != MSGINDEX.end(); ++it) track(it);
}

// The first entry in index order numbered exactly number.
Node findnode(std::string_view number) {
    insync();
    const int v = usual(number);
    const Node first = v > 0 ? slot(v) : MSGINDEX.end();
    const std::size_t more = OTHERS.empty() ? 0 : OTHERS.count(std::string(number));
    if (more == 0) return first;
    if (more == 1 && first == MSGINDEX.end()) return OTHERS.find(std::string(number))->second;
    // Several records share the number: the one met first from the start of
    // the index counts, as in a plain walk.
    return std::find_if(MSGINDEX.begin(), MSGINDEX.end(),
                        [&](const DIRNODE& n) { return n.FNUMBER == number; });
}

void copyfields(DIRNODE& n, const DIRFILE& r) {
    n.FBOARD = r.SETBOARD;
    n.FTO = r.TOCALL;
    n.FFROM = r.FROMCALL;
    n.FTOBBS = r.TOBBS;
    n.FWRITE = r.RDATE + r.RTIME.view();
    n.FKILL = r.KILLFLAG;
    n.FREAD = r.READFLAG;
    n.FUSE = r.DUSE;
}

DIRNODE nodefrom(const DIRFILE& r, std::int32_t position) {
    DIRNODE n;
    n.FNUMBER = r.MAILNUMBER;
    n.FSEEK = position;
    copyfields(n, r);
    return n;
}

// APPENDMEM's widening of the live range.
void widen(const DIRFILE& r) {
    std::int32_t v = 0;
    if (!parse_decimal(r.MAILNUMBER, v) || !r.DUSE || r.KILLFLAG) return;
    MINIMAMNUMBER = std::min(MINIMAMNUMBER, v);
    MAXIMAMNUMBER = std::max(MAXIMAMNUMBER, v);
}

// Index order of a freshly loaded file: inserting record after record
// before the first entry that is not greater leaves the entries sorted
// descending by number text, a later record before an earlier equal one.
bool loadorder(const DIRNODE& a, const DIRNODE& b) {
    const int c = a.FNUMBER.view().compare(b.FNUMBER.view());
    return c != 0 ? c > 0 : a.FSEEK > b.FSEEK;
}

// APPENDMEM's insertion, giving the new entry.
Node insertnode(const DIRFILE& record, std::int32_t position) {
    insync();
    const auto at = std::find_if(MSGINDEX.begin(), MSGINDEX.end(), [&](const DIRNODE& n) {
        return n.FNUMBER.view().compare(record.MAILNUMBER.view()) <= 0;
    });
    const Node it = MSGINDEX.insert(at, nodefrom(record, position));
    track(it);
    widen(record);
    DISPSCREEN();
    return it;
}

constexpr std::size_t CHUNK = 1024;  // records read at a time

}  // namespace

void LOADINDEX() {
    MSGINDEX.clear();
    insync();
    if (std::FILE* f = platform::open_file(dirfile(), "rb")) {
        std::vector<std::uint8_t> buf(CHUNK * DIRFILE_SIZE);
        std::int32_t position = 0;
        std::int64_t bad = 0, firstbad = 0;
        std::size_t got;
        while ((got = std::fread(buf.data(), DIRFILE_SIZE, CHUNK, f)) > 0) {
            for (std::size_t i = 0; i < got; ++i, ++position) {
                const std::uint8_t* bytes = buf.data() + i * DIRFILE_SIZE;
                // A damaged record keeps its slot, unused: no message is
                // listed from it, and no new one overwrites it.
                if (!DIRFILEVALID(bytes)) {
                    if (bad++ == 0) firstbad = std::int64_t{position} * DIRFILE_SIZE;
                    continue;
                }
                const DIRFILE r = READDIRFILE(bytes);
                if (MSGINDEX.empty()) {
                    std::int32_t v = 0;
                    parse_decimal(r.MAILNUMBER, v);
                    MINIMAMNUMBER = MAXIMAMNUMBER = v;
                } else {
                    SHOWFREEMEMORY();
                    widen(r);
                    DISPSCREEN();
                }
                MSGINDEX.push_back(nodefrom(r, position));
            }
        }
        const long size = std::ftell(f);
        std::fclose(f);
        DAMAGEREPORT(dirfile(), bad, firstbad,
                     size < 0 ? 0 : size - std::int64_t{position} * DIRFILE_SIZE);
        MSGINDEX.sort(loadorder);
        for (auto it = MSGINDEX.begin(); it != MSGINDEX.end(); ++it) track(it);
    }
    LOADREJECT();
}

void APPENDMEM(const DIRFILE& record, std::int32_t position) {
    insertnode(record, position);
}

std::int32_t GETSEEKNUMBER(std::string_view number) {
    const Node it = findnode(number);
    return it == MSGINDEX.end() ? -1 : it->FSEEK;
}

const DIRNODE* INDEXENTRY(std::string_view number) {
    const Node it = findnode(number);
    return it == MSGINDEX.end() ? nullptr : &*it;
}

bool LOOKUPINDEX(std::string_view number, char& board, LASTSTR& written) {
    const Node it = findnode(SETNUMBER(number));
    if (it == MSGINDEX.end()) return false;
    board = it->FBOARD;
    written = it->FWRITE;
    return LIVE(*it);
}

bool NUMBERINUSE(std::int32_t n) {
    insync();
    if (n >= 1 && n <= TOPNUMBER && slot(n) != MSGINDEX.end() && slot(n)->FUSE) return true;
    auto [b, e] = OTHERS.equal_range(std::to_string(n));
    return std::any_of(b, e, [](const auto& kv) { return kv.second->FUSE; });
}

bool READDIR(std::string_view number, DIRFILE& record) {
    bool found = false;
    const std::int32_t position = GETSEEKNUMBER(number);
    if (position >= 0) {
        if (std::FILE* f = platform::open_file(dirfile(), "rb")) {
            std::uint8_t buf[DIRFILE_SIZE];
            if (std::fseek(f, static_cast<long>(position) * DIRFILE_SIZE, SEEK_SET) == 0 &&
                std::fread(buf, DIRFILE_SIZE, 1, f) == 1) {
                record = READDIRFILE(buf);
                found = record.DUSE;
            }
            std::fclose(f);
        }
    }
    NEXTTASK();
    return found;
}

bool WRITEDIR(const DIRFILE& record, std::string_view number) {
    RSHOLD();  // the TNC must not send while the disk is written
    const std::string path = dirfile();
    std::FILE* f = platform::open_file(path, "r+b");
    const bool existed = f != nullptr;

    // Where the record goes; the index learns of it only once it is there.
    Node node = findnode(number);
    std::int32_t position = 0;
    const bool reuse = node == MSGINDEX.end() && !FREESLOTS.empty();
    const bool append = node == MSGINDEX.end() && !reuse;
    if (reuse) node = FREESLOTS.begin()->second;
    if (!append) {
        position = node->FSEEK;
    } else if (existed && std::fseek(f, 0, SEEK_END) == 0) {
        position = static_cast<std::int32_t>(std::ftell(f) / DIRFILE_SIZE);
    }

    if (!existed) f = platform::open_file(path, "w+b");
    int err = f ? 0 : errno;
    if (f) {
        std::uint8_t buf[DIRFILE_SIZE];
        WRITEDIRFILE(record, buf);
        if (std::fseek(f, static_cast<long>(position) * DIRFILE_SIZE, SEEK_SET) != 0 ||
            std::fwrite(buf, DIRFILE_SIZE, 1, f) != 1 || std::fflush(f) != 0)
            err = errno;
        if (std::fclose(f) != 0 && err == 0) err = errno;
    }
    if (err != 0) {
        // A record appended in part is taken back, so that no torn record
        // is left at the end.
        if (append && existed) platform::shorten_file(path, std::int64_t{position} * DIRFILE_SIZE);
        WRITEFAULT(path, err);
        RSRELEASE();
        errno = err;
        return false;
    }

    if (append) node = insertnode(record, position);
    untrack(node);
    if (reuse) node->FNUMBER = number;
    copyfields(*node, record);
    track(node);

    NEXTTASK();
    RSRELEASE();
    return true;
}

}  // namespace sola
