// IB and IN read only the index. A message is new when it was received at
// or after the caller's previous login. On board P a caller counts only
// the private mail he may see (to or from him); the console and the sysops
// count all of it.
#include "server/messages/board_summaries.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/numbers.h"
#include "common/soladef.h"
#include "common/stamps.h"
#include "common/texts.h"
#include "server/core/scheduler.h"
#include "server/messages/index_state.h"
#include "server/messages/message_access.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

constexpr int NUMBERS_PER_YIELD = 100;

// Both arrays are indexed by BOARDINDEX of the board letter. A message in fresh is also in total,
// so fresh never exceeds total for a board.
struct Counts {
    std::array<int, 26> total{};
    std::array<int, 26> fresh{};
};

// One paced pass over the index that serves both IB and IN, so the two apply the same rules on
// visibility and newness. Killed messages still in use are counted, as only FUSE is tested.
Counts count() {
    Counts c;
    const bool all = CN == 0 || ISSYSOP();
    PACER pace;
    for (const DIRNODE& n : MSGINDEX) {
        pace.step();
        // The letter range is checked before BOARDINDEX is used, as the arrays have room for A to
        // Z only.
        if (!n.FUSE || n.FBOARD < 'A' || n.FBOARD > 'Z') continue;
        if (n.FBOARD == 'P' && !all && !OWNMAIL(n.FTO, n.FFROM)) continue;
        const int b = BOARDINDEX(n.FBOARD);
        ++c.total[b];
        // Not before, rather than after: a message stamped the same as the last login counts as
        // new.
        if (!STAMPBEFORE(n.FWRITE.view(), LASTLOGIN[CN].view())) ++c.fresh[b];
    }
    return c;
}

std::string fmt(const char* f, int v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::string namecell(char board) {
    std::string name = BOARDNAME[BOARDINDEX(board)].str();
    // Pads short names to 20 columns; the max keeps resize from cutting a longer one, which then
    // pushes its cell wider.
    name.resize(std::max<std::size_t>(name.size(), 20), ' ');
    return "[" + std::string(1, board) + "] " + name + ":";
}

// The boards in two columns: row j holds board j and board rows + j.
void twocolumns(const std::vector<std::string>& cells) {
    // Rounded up, so an odd count leaves the last row with a left cell only: 5 cells make 3 rows,
    // holding 0 and 3, 1 and 4, then 2 alone.
    const std::size_t rows = (cells.size() + 1) / 2;
    for (std::size_t j = 0; j < rows; ++j) {
        SENDTEXT(cells[j]);
        if (rows + j < cells.size()) SENDTEXT(cells[rows + j]);
        SENDLINE("");
    }
}

}  // namespace

// Gives the board's message numbers as text, highest first and without repeats, closed by "0". The
// "0" is there for an empty board too, so the result is never empty.
std::vector<std::string> BOARDLIST(char board) {
    std::vector<std::int32_t> numbers;
    int taken = 0;
    PACER pace;  // the entries of other boards count too
    for (const DIRNODE& n : MSGINDEX) {
        pace.step();
        std::int32_t v = 0;
        // parse_decimal comes last because it also fills v; an entry whose number is not decimal
        // is left out.
        if (!n.FUSE || n.FBOARD != board || !parse_decimal(n.FNUMBER.view(), v)) continue;
        numbers.push_back(v);
        if (++taken % NUMBERS_PER_YIELD == 0) NEXTTASK();
    }
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    // unique drops only neighbouring repeats, so it has to follow the sort.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // The sort runs in one piece without yielding, so the other tasks get a turn before the next
    // loop.
    NEXTTASK();
    std::vector<std::string> out;
    out.reserve(numbers.size() + 1);
    for (const std::int32_t v : numbers) {
        pace.step();
        out.push_back(std::to_string(v));
    }
    out.push_back("0");
    return out;
}

void BOARDTOTAL() {
    const std::string dashes =
        "------------------------------------- -------------------------------------";
    SENDLINE("Board/Name               Total( new ) Board/Name               Total( new )");
    SENDLINE(dashes);
    const Counts c = count();
    std::vector<std::string> cells;
    int total = 0, fresh = 0;
    for (char b = 'A'; b <= 'Z'; ++b) {
        const int i = BOARDINDEX(b);
        // Skipping on total alone loses no new messages, since a board without messages has no
        // fresh ones either.
        if (c.total[i] == 0) continue;
        total += c.total[i];
        fresh += c.fresh[i];
        // The 8 blanks are as wide as " (", four digits and ") ", so a cell without new messages
        // keeps the right column in line: 25 for the name cell, 5 for the total and 8 make 38.
        cells.push_back(
            namecell(b) + fmt("%5d", c.total[i]) +
            (c.fresh[i] > 0 ? " (" + fmt("%4d", c.fresh[i]) + ") " : std::string(8, ' ')));
    }
    twocolumns(cells);
    SENDLINE(dashes);
    SENDTEXT("Total Messages          :" + fmt("%5d", total));
    if (fresh > 0) {
        SENDTEXT(" (" + fmt("%4d", fresh) + ") ");
        SENDLINE("");
    }
    SENDLINE("");
}

void BOARDNEW() {
    const Counts c = count();
    std::vector<std::string> cells;
    for (char b = 'A'; b <= 'Z'; ++b) {
        const int i = BOARDINDEX(b);
        if (c.fresh[i] > 0)
            cells.push_back(namecell(b) + fmt("%4d", c.fresh[i]) + std::string(8, ' '));
    }
    // Tested before the headings are sent, so a caller with nothing new gets the one-line text
    // instead of an empty table.
    if (cells.empty()) {
        SENDLINE(TEXT(T::BOARDS_NO_NEW));
        return;
    }
    SENDLINE("Board/Name                 New        Board/Name                 New       ");
    SENDLINE("-------------------------------       -------------------------------      ");
    twocolumns(cells);
}

}  // namespace sola
