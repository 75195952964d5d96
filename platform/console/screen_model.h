// The in-memory text screen: two banks of 80 x 25 cells, each cell one byte
// of a Shift-JIS character with its colour, and per bank a cursor and a
// window. Every console operation acts on this model; a renderer shows the
// bank on screen and tests read the cells. A two-byte character takes two
// cells (its lead and its trail half) and is never split at a window edge.
// Columns and rows count from 1; cursor and window follow the usual text
// console rules: the cursor is relative to the window, output wraps at the
// window's right edge and scrolls the window at its bottom.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sola::platform {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;  // colour in the low four bits, and the half flags below
};

inline constexpr std::uint8_t COLOUR_MASK = 0x0F;
inline constexpr std::uint8_t LEAD_HALF = 0x10;   // first cell of a two-byte character
inline constexpr std::uint8_t TRAIL_HALF = 0x20;  // second cell of a two-byte character

struct TextWindow {
    int x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // absolute, inclusive
};

class ScreenModel {
  public:
    static constexpr int COLS = 80;
    static constexpr int ROWS = 25;
    static constexpr int BANKS = 2;

    ScreenModel();

    // Every bank blank, full-screen window, cursor home, colour 7, bank 0 shown.
    void reset();

    int shown() const { return shown_; }
    void show(int bank);  // out-of-range banks are ignored

    // ---- operations on the bank shown --------------------------------
    // An invalid rectangle is ignored; a valid one homes the cursor.
    void set_window(int x1, int y1, int x2, int y2);
    TextWindow window() const { return cur().win; }
    void clear_window();
    // Relative to the window; a position outside it is ignored.
    void go_to(int x, int y);
    int where_x() const;
    int where_y() const;
    void set_colour(int colour);
    int colour() const { return cur().colour; }
    // Writes bytes at the cursor. 07h is left to the renderer (no cell),
    // 08h moves one column left, 0Ah one row down, 0Dh to the window's first
    // column; every other byte takes a cell.
    void write(std::string_view bytes);
    // Column 1 of the next row, scrolling the window at its bottom.
    void end_line();

    // The hardware cursor: one for the whole screen.
    void set_cursor_visible(bool on);
    bool cursor_visible() const { return cursor_visible_; }

    // A rectangle in absolute coordinates, clipped to the screen, row by row.
    std::vector<Cell> save(int x1, int y1, int x2, int y2) const;
    // Puts cells saved from the same rectangle back unchanged.
    void restore(int x1, int y1, int x2, int y2, const std::vector<Cell>& cells);

    // ---- reading any bank --------------------------------------------
    const Cell& cell(int bank, int x, int y) const { return banks_[bank].cells[index(x, y)]; }
    int cursor_x(int bank) const { return banks_[bank].cx; }  // absolute
    int cursor_y(int bank) const { return banks_[bank].cy; }
    // The bytes of a row from column x1 to x2, as written (for tests).
    std::string row_bytes(int bank, int y, int x1 = 1, int x2 = COLS) const;
    // Counts the changes to a bank that a renderer would show (cells, and
    // the cursor while it is visible), so that it can tell cheaply whether
    // there is anything new to draw: rewriting a field with what it holds
    // is not a change.
    std::uint64_t version(int bank) const { return banks_[bank].version; }
    // The version at which a row last changed: a renderer that drew version
    // v need only redraw the rows changed after it.
    std::uint64_t row_version(int bank, int y) const { return banks_[bank].row_stamp[y - 1]; }

  private:
    struct Bank {
        std::array<Cell, COLS * ROWS> cells;
        TextWindow win;
        int cx = 1, cy = 1;  // absolute
        std::uint8_t colour = 7;
        bool trail_due = false;  // the last byte was a lead byte placed at cx - 1
        std::uint64_t version = 0;
        std::array<std::uint64_t, ROWS> row_stamp{};
    };

    static int index(int x, int y) { return (y - 1) * COLS + (x - 1); }
    Bank& cur() { return banks_[shown_]; }
    const Bank& cur() const { return banks_[shown_]; }

    void put(Bank& b, std::uint8_t ch, std::uint8_t half);
    void set(Bank& b, int x, int y, Cell c);
    void drop_lead_flag(Bank& b, int x, int y);
    void cursor_moved(Bank& b);
    void touch_rows(Bank& b, int y1, int y2);
    void advance(Bank& b);
    void line_feed(Bank& b);
    void scroll_up(Bank& b);
    // Blanks half characters left over at the given columns of rows y1..y2.
    void mend_halves(Bank& b, int x1, int x2, int y1, int y2);
    void unhalve(Bank& b, int x, int y);

    std::array<Bank, BANKS> banks_;
    int shown_ = 0;
    bool cursor_visible_ = true;
};

}  // namespace sola::platform
