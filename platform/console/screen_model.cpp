// The text screen model: cells, cursor, window, wrapping and scrolling.
#include "platform/console/screen_model.h"

#include <algorithm>

#include "platform/encoding.h"

namespace sola::platform {
namespace {

bool is_sjis_trail(std::uint8_t b) {
    // Trail bytes overlap ASCII (5Ch is both a backslash and a valid trail), so this test means
    // something only straight after a lead byte.
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

Cell blank_of(Cell c) {
    return Cell{' ', static_cast<std::uint8_t>(c.attr & COLOUR_MASK)};
}

}  // namespace

ScreenModel::ScreenModel() {
    reset();
}

void ScreenModel::reset() {
    for (auto& b : banks_) {
        // The count survives the reset and goes on rising: a renderer that drew version 40 finds
        // 41 on every row and redraws, where a count restarted at 0 could look already drawn.
        const std::uint64_t v = b.version;
        b = Bank{};
        b.version = v;
        touch_rows(b, 1, ROWS);
    }
    shown_ = 0;
    cursor_visible_ = true;
}

void ScreenModel::show(int bank) {
    if (bank < 0 || bank >= BANKS) return;
    shown_ = bank;
}

void ScreenModel::set_window(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || y1 < 1 || x2 > COLS || y2 > ROWS || x1 > x2 || y1 > y2) return;
    Bank& b = cur();
    // A trail byte belongs in the cell right after its lead. Once the cursor is homed, the next
    // byte has to start a character of its own.
    b.trail_due = false;
    b.win = TextWindow{x1, y1, x2, y2};
    b.cx = x1;
    b.cy = y1;
    cursor_moved(b);
}

void ScreenModel::clear_window() {
    Bank& b = cur();
    b.trail_due = false;
    for (int y = b.win.y1; y <= b.win.y2; ++y)
        for (int x = b.win.x1; x <= b.win.x2; ++x) b.cells[index(x, y)] = Cell{' ', b.colour};
    // The loop stores cells directly, so a character straddling the window's left or right edge
    // has lost one half; the half outside is blanked here.
    mend_halves(b, b.win.x1, b.win.x2, b.win.y1, b.win.y2);
    b.cx = b.win.x1;
    b.cy = b.win.y1;
    touch_rows(b, b.win.y1, b.win.y2);
}

void ScreenModel::go_to(int x, int y) {
    Bank& b = cur();
    // In a window starting at column 11, x = 5 means absolute column 15. The bank's cursor is kept
    // absolute, and where_x() does the reverse sum.
    const int ax = b.win.x1 + x - 1;
    const int ay = b.win.y1 + y - 1;
    if (x < 1 || y < 1 || ax > b.win.x2 || ay > b.win.y2) return;
    b.trail_due = false;
    if (b.cx == ax && b.cy == ay) return;
    b.cx = ax;
    b.cy = ay;
    cursor_moved(b);
}

int ScreenModel::where_x() const {
    return cur().cx - cur().win.x1 + 1;
}
int ScreenModel::where_y() const {
    return cur().cy - cur().win.y1 + 1;
}

void ScreenModel::set_colour(int colour) {
    cur().colour = static_cast<std::uint8_t>(colour & COLOUR_MASK);
}

void ScreenModel::write(std::string_view bytes) {
    Bank& b = cur();
    // The starting place is kept so that cursor movement raises the version at most once per call,
    // however many bytes are written; changed cells are counted in set().
    const int cx = b.cx, cy = b.cy;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        // The flag lives in the bank, so a character split between two calls is still joined: 83h
        // ending one call and 5Ch opening the next make one pair. A byte that cannot be a trail
        // falls through and is handled as an ordinary one.
        if (b.trail_due) {
            b.trail_due = false;
            if (is_sjis_trail(byte)) {
                put(b, byte, TRAIL_HALF);
                advance(b);
                continue;
            }
            // The lead byte stays alone; the renderer shows it as a bad byte.
            drop_lead_flag(b, b.cx - 1, b.cy);
        }
        switch (byte) {
            case 0x07:
                break;
            case 0x08:
                // Moves without erasing, and stops at the window's first column instead of going
                // back a row.
                if (b.cx > b.win.x1) --b.cx;
                break;
            case 0x0A:
                line_feed(b);
                break;
            case 0x0D:
                b.cx = b.win.x1;
                break;
            default:
                // A window one column wide can never hold a pair, so there the lead byte is stored
                // as a single cell.
                if (is_sjis_lead(byte) && b.win.x1 < b.win.x2) {
                    // Both halves must fit on this row of the window.
                    if (b.cx == b.win.x2) {
                        b.cx = b.win.x1;
                        line_feed(b);
                    }
                    // The trail will land on this cell, so an old character starting there must
                    // give up its second half now. put() skips that step for a trail, since it
                    // would blank the lead just written.
                    unhalve(b, b.cx + 1, b.cy);
                    put(b, byte, LEAD_HALF);
                    // No wrap is needed: the test above left the cursor short of the right edge,
                    // so the cell for the trail lies inside the window.
                    ++b.cx;
                    b.trail_due = true;
                } else {
                    put(b, byte, 0);
                    advance(b);
                }
        }
    }
    if (b.cx != cx || b.cy != cy) cursor_moved(b);
}

void ScreenModel::end_line() {
    Bank& b = cur();
    if (b.trail_due) {
        b.trail_due = false;
        drop_lead_flag(b, b.cx - 1, b.cy);
    }
    b.cx = b.win.x1;
    line_feed(b);
    cursor_moved(b);
}

void ScreenModel::set_cursor_visible(bool on) {
    if (cursor_visible_ == on) return;
    cursor_visible_ = on;
    ++cur().version;
}

std::vector<Cell> ScreenModel::save(int x1, int y1, int x2, int y2) const {
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, COLS);
    y2 = std::min(y2, ROWS);
    std::vector<Cell> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.push_back(cur().cells[index(x, y)]);
    return out;
}

void ScreenModel::restore(int x1, int y1, int x2, int y2, const std::vector<Cell>& cells) {
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, COLS);
    y2 = std::min(y2, ROWS);
    if (x1 > x2 || y1 > y2) return;
    // save() clips the same way, so the counts agree: columns 78 to 82 over two rows become 3 x 2
    // = 6 cells. A vector of another size is refused before anything changes, which also keeps the
    // iterator below within it.
    if (cells.size() != static_cast<size_t>((x2 - x1 + 1) * (y2 - y1 + 1))) return;
    Bank& b = cur();
    b.trail_due = false;
    auto it = cells.begin();
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) b.cells[index(x, y)] = *it++;
    mend_halves(b, x1, x2, y1, y2);
    touch_rows(b, y1, y2);
}

std::string ScreenModel::row_bytes(int bank, int y, int x1, int x2) const {
    std::string out;
    for (int x = x1; x <= x2; ++x) out += static_cast<char>(banks_[bank].cells[index(x, y)].ch);
    return out;
}

void ScreenModel::put(Bank& b, std::uint8_t ch, std::uint8_t half) {
    // Skipped for a trail half, whose left neighbour is the lead of the same character.
    if (half != TRAIL_HALF) unhalve(b, b.cx, b.cy);
    set(b, b.cx, b.cy, Cell{ch, static_cast<std::uint8_t>(b.colour | half)});
}

void ScreenModel::drop_lead_flag(Bank& b, int x, int y) {
    const Cell c = b.cells[index(x, y)];
    set(b, x, y, Cell{c.ch, static_cast<std::uint8_t>(c.attr & COLOUR_MASK)});
}

// Writing what a cell already holds changes nothing a renderer must draw.
void ScreenModel::set(Bank& b, int x, int y, Cell c) {
    Cell& old = b.cells[index(x, y)];
    if (old.ch == c.ch && old.attr == c.attr) return;
    old = c;
    // The row takes the new version, so a renderer that drew the one before sees a larger stamp.
    // Rows count from 1, stamps from 0.
    b.row_stamp[y - 1] = ++b.version;
}

void ScreenModel::touch_rows(Bank& b, int y1, int y2) {
    ++b.version;
    for (int y = y1; y <= y2; ++y) b.row_stamp[y - 1] = b.version;
}

// The cursor's place matters to a renderer only while the cursor shows.
void ScreenModel::cursor_moved(Bank& b) {
    if (cursor_visible_) ++b.version;
}

void ScreenModel::advance(Bank& b) {
    // The wrap comes at once, not with the next character: filling the window's bottom right cell
    // already scrolls it.
    if (++b.cx > b.win.x2) {
        b.cx = b.win.x1;
        line_feed(b);
    }
}

void ScreenModel::line_feed(Bank& b) {
    if (b.cy < b.win.y2)
        ++b.cy;
    else
        scroll_up(b);
}

void ScreenModel::scroll_up(Bank& b) {
    const TextWindow w = b.win;
    // Rows are copied from the top down, so each is read before it is overwritten. The copy
    // bypasses set(), hence the stamping of every window row at the end.
    for (int y = w.y1; y < w.y2; ++y)
        std::copy_n(&b.cells[index(w.x1, y + 1)], w.x2 - w.x1 + 1, &b.cells[index(w.x1, y)]);
    std::fill_n(&b.cells[index(w.x1, w.y2)], w.x2 - w.x1 + 1, Cell{' ', b.colour});
    // Only the window's columns moved, so a character across a side edge may now face a stranger's
    // half.
    mend_halves(b, w.x1, w.x2, w.y1, w.y2);
    touch_rows(b, w.y1, w.y2);
}

// A character whose halves now lie on either side of a changed area's edge
// no longer has a partner: each lone half becomes a blank.
void ScreenModel::mend_halves(Bank& b, int x1, int x2, int y1, int y2) {
    for (int y = y1; y <= y2; ++y) {
        // For columns 10 to 20 the pairs checked are 9|10 and 20|21. At the screen's border one
        // side is missing and counts as no partner, so a lead in column 80 is blanked.
        for (const int edge : {x1, x2 + 1}) {  // the boundary between edge - 1 and edge
            Cell* left = edge > 1 ? &b.cells[index(edge - 1, y)] : nullptr;
            Cell* right = edge <= COLS ? &b.cells[index(edge, y)] : nullptr;
            const bool lead = left && (left->attr & LEAD_HALF);
            const bool trail = right && (right->attr & TRAIL_HALF);
            if (lead && !trail) set(b, edge - 1, y, blank_of(*left));
            if (trail && !lead) set(b, edge, y, blank_of(*right));
        }
    }
}

// Before a cell is overwritten: the other half of the character it belongs
// to becomes a blank, so that no half character is left behind.
void ScreenModel::unhalve(Bank& b, int x, int y) {
    if (x < 1 || x > COLS) return;
    const Cell c = b.cells[index(x, y)];
    // The neighbour is blanked only if it really carries the matching flag; a lone half must not
    // wipe out an unrelated character beside it.
    if ((c.attr & LEAD_HALF) && x < COLS) {
        const Cell t = b.cells[index(x + 1, y)];
        if (t.attr & TRAIL_HALF) set(b, x + 1, y, blank_of(t));
    } else if ((c.attr & TRAIL_HALF) && x > 1) {
        const Cell l = b.cells[index(x - 1, y)];
        if (l.attr & LEAD_HALF) set(b, x - 1, y, blank_of(l));
    }
    set(b, x, y, Cell{c.ch, static_cast<std::uint8_t>(c.attr & COLOUR_MASK)});
}

}  // namespace sola::platform
