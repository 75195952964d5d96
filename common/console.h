// The console operations every program uses: two text banks of 80 x 25
// Shift-JIS cells, cursor, window, colours, saved areas and the keyboard.
// They act on the in-memory screen model of platform/; a renderer (a real
// terminal, or headless standard output) shows it. Columns and rows count
// from 1. None of these yields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sola {

enum class ConsoleMode {
    Terminal,  // ncursesw on the controlling terminal
    Headless,  // session-bank lines to standard output, keys from standard input
    Memory,    // the model only: for tests
};

// Attaches the console. Auto picks Terminal when standard output is a terminal.
void CONSOLEINIT(ConsoleMode mode);
// Gives the terminal back (also done on every exit path once attached).
void CONSOLEDONE();

void SHOWBANK(int bank);  // the bank becomes visible and receives all output
void CLRSCR();            // empties the window of the bank shown, cursor to its top left
void WINDOW(int x1, int y1, int x2, int y2);
void GOTOXY(int x, int y);
int WHEREX();
int WHEREY();
void TEXTCOLOR(int colour);
void WRITE(std::string_view text);    // at the cursor in the current colour
void WRITELN(std::string_view text = {});  // text, then column 1 of the next row, scrolling
void CURSORON();
void CURSOROFF();
void BELL();

// A saved rectangle of the bank shown: its cells with their colours.
struct SavedArea {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<std::uint16_t> cells;  // byte | colour << 8, row by row
};
SavedArea SAVEAREA(int x1, int y1, int x2, int y2);
void RESTOREAREA(const SavedArea& area);

bool KEYPRESSED();
char READKEY();  // waits (without yielding) for the next key
std::string READLN(int maxlen);  // echoed, backspace edits, ends with Enter; no yield

}  // namespace sola
