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

namespace platform {
class ScreenModel;
}

enum class ConsoleMode {
    Terminal,  // ncursesw on the controlling terminal
    Headless,  // session-bank lines to standard output, keys from standard input
    Memory,    // the model only: for tests
};

// Attaches the console, with both banks blank. Terminal falls back to
// Headless when standard output is not a terminal. Until it is called the
// console runs in Memory mode.
void CONSOLEINIT(ConsoleMode mode);
// Gives the terminal back (also done on every exit path once attached);
// later output goes to standard output as in Headless mode.
void CONSOLEDONE();
// Lends the terminal to another program (a shell the operator runs) and
// takes it back, drawing the whole screen again. Nothing happens in the
// other modes.
void CONSOLESUSPEND();
void CONSOLERESUME();
// Draws what changed when a frame is due (a few dozen a second at most).
// Cheap; the status refresh and every keyboard call make it.
void CONSOLEFLUSH();
// True when a terminal shows the screen (Terminal mode): only then does
// anything that changes on the screen by itself need drawing.
bool CONSOLEDRAWN();

void SHOWBANK(int bank);  // the bank becomes visible and receives all output
void CLRSCR();            // empties the window of the bank shown, cursor to its top left
void WINDOW(int x1, int y1, int x2, int y2);  // homes the cursor; invalid: ignored
// GOTOXY, WHEREX and WHEREY count from the window's top left corner.
void GOTOXY(int x, int y);
int WHEREX();
int WHEREY();
void TEXTCOLOR(int colour);
void WRITE(std::string_view text);         // at the cursor in the current colour
void WRITELN(std::string_view text = {});  // text, then column 1 of the next row, scrolling
void CURSORON();
void CURSOROFF();
void BELL();

// A saved rectangle of the bank shown (absolute columns and rows): its
// cells with their colours.
struct SavedArea {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<std::uint16_t> cells;  // byte | attribute << 8, row by row
};
SavedArea SAVEAREA(int x1, int y1, int x2, int y2);
void RESTOREAREA(const SavedArea& area);

bool KEYPRESSED();
// Waits (without yielding) for the next key; 1Ah, the end-of-file mark,
// once no key will ever come.
char READKEY();
// At most maxlen bytes, echoed at the cursor, backspace takes back a one- or
// two-byte character; Enter ends it and the line. No yield.
std::string READLN(int maxlen);

// For tests: the screen model, and keys queued for the Memory console.
const platform::ScreenModel& console_model();
void console_feed_keys(std::string_view keys);

}  // namespace sola
