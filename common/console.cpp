// The console operations on the one screen model of the process, shown by
// whichever renderer CONSOLEINIT attached.
#include "common/console.h"

#include <cstdlib>
#include <memory>

#include "platform/console/headless_renderer.h"
#include "platform/console/memory_renderer.h"
#include "platform/console/screen_model.h"
#include "platform/console/terminal_renderer.h"
#include "platform/encoding.h"

namespace sola {
namespace {

constexpr char END_OF_INPUT = 0x1A;

struct Console {
    platform::ScreenModel model;
    // Starts as the memory renderer and is only ever replaced by another, never emptied, so the
    // functions below use it without a null test.
    std::unique_ptr<platform::Renderer> renderer = std::make_unique<platform::MemoryRenderer>();
    ConsoleMode mode = ConsoleMode::Memory;
};

// Never destroyed: the atexit handler and late writes on the way out must
// still find it.
Console& con() {
    static Console* c = new Console;
    return *c;
}

void at_exit() {
    CONSOLEDONE();
}

// The bytes of a line that the last backspace takes back: two when the line
// ends in a two-byte character.
size_t last_char_length(const std::string& line) {
    // Walks from the front, because a trail byte may have the value of a lead byte or of an ASCII
    // letter and cannot be told from behind. For 41h 83h 41h the steps are 1 and 2, so the answer
    // is 2; an empty line gives 0.
    size_t i = 0, last = 0;
    while (i < line.size()) {
        last = (platform::is_sjis_lead(static_cast<unsigned char>(line[i])) && i + 1 < line.size())
                   ? 2
                   : 1;
        i += last;
    }
    return last;
}

}  // namespace

void CONSOLEINIT(ConsoleMode mode) {
    Console& c = con();
    // The old renderer lets go before a new one opens, and the model is blanked first because the
    // terminal renderer is opened on it.
    c.renderer->close();
    c.model.reset();
    if (mode == ConsoleMode::Terminal) {
        // On failure mode itself changes, so the switch below builds the headless renderer and
        // CONSOLEDRAWN answers false.
        if (auto t = platform::TerminalRenderer::open(c.model))
            c.renderer = std::move(t);
        else
            mode = ConsoleMode::Headless;  // not a terminal, or one ncurses cannot drive
    }
    switch (mode) {
        case ConsoleMode::Terminal:
            break;
        case ConsoleMode::Headless:
            c.renderer = std::make_unique<platform::HeadlessRenderer>();
            break;
        case ConsoleMode::Memory:
            c.renderer = std::make_unique<platform::MemoryRenderer>();
            break;
    }
    c.mode = mode;
    // A local static is initialised once, so repeated calls register the exit handler a single
    // time.
    static const bool registered = std::atexit(at_exit) == 0;
    (void)registered;
}

void CONSOLEDONE() {
    Console& c = con();
    c.renderer->close();
    // The mode becomes Headless here, so a later call, such as the exit handler's, only closes the
    // renderer again.
    if (c.mode == ConsoleMode::Terminal) {
        c.renderer = std::make_unique<platform::HeadlessRenderer>();
        c.mode = ConsoleMode::Headless;
    }
}

void CONSOLESUSPEND() {
    con().renderer->suspend();
}

void CONSOLERESUME() {
    con().renderer->resume();
}

void CONSOLEFLUSH() {
    con().renderer->flush();
}

bool CONSOLEDRAWN() {
    return con().mode == ConsoleMode::Terminal;
}

void SHOWBANK(int bank) {
    Console& c = con();
    c.model.show(bank);
    c.renderer->bank_shown(c.model.shown());
}

void CLRSCR() {
    con().model.clear_window();
}
void WINDOW(int x1, int y1, int x2, int y2) {
    con().model.set_window(x1, y1, x2, y2);
}
void GOTOXY(int x, int y) {
    con().model.go_to(x, y);
}
int WHEREX() {
    return con().model.where_x();
}
int WHEREY() {
    return con().model.where_y();
}
void TEXTCOLOR(int colour) {
    con().model.set_colour(colour);
}

void WRITE(std::string_view text) {
    if (text.empty()) return;
    Console& c = con();
    c.model.write(text);
    c.renderer->text(c.model.shown(), text);
    // A plain byte search will do: Shift-JIS trail bytes start at 40h, so 07h is never half of a
    // character. Several in one text ring once.
    if (text.find('\a') != std::string_view::npos) c.renderer->bell();
}

void WRITELN(std::string_view text) {
    WRITE(text);
    Console& c = con();
    c.model.end_line();
    c.renderer->line_end(c.model.shown());
}

void CURSORON() {
    con().model.set_cursor_visible(true);
}
void CURSOROFF() {
    con().model.set_cursor_visible(false);
}
void BELL() {
    con().renderer->bell();
}

SavedArea SAVEAREA(int x1, int y1, int x2, int y2) {
    SavedArea a{x1, y1, x2, y2, {}};
    // Character in the low byte, attribute in the high one: 41h with attribute 1Eh becomes 1E41h,
    // which RESTOREAREA splits again.
    for (const platform::Cell& cell : con().model.save(x1, y1, x2, y2))
        a.cells.push_back(static_cast<std::uint16_t>(cell.ch | cell.attr << 8));
    return a;
}

void RESTOREAREA(const SavedArea& area) {
    std::vector<platform::Cell> cells;
    cells.reserve(area.cells.size());
    for (const std::uint16_t v : area.cells)
        cells.push_back(
            platform::Cell{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)});
    con().model.restore(area.x1, area.y1, area.x2, area.y2, cells);
}

bool KEYPRESSED() {
    Console& c = con();
    c.renderer->flush();
    return c.renderer->key_waiting();
}

char READKEY() {
    Console& c = con();
    c.renderer->flush();
    char key = 0;
    return c.renderer->read_key(key) ? key : END_OF_INPUT;
}

std::string READLN(int maxlen) {
    Console& c = con();
    std::string line;
    bool take_trail = false;  // the next byte completes a two-byte character
    bool drop_trail = false;  // ... that did not fit
    for (;;) {
        c.renderer->flush();
        char key = 0;
        if (!c.renderer->read_key(key)) break;
        const auto byte = static_cast<unsigned char>(key);
        // A trail byte is taken before any other test, since its value may equal a lead byte's and
        // would start a new character. The pair is echoed in one piece, so no half character is
        // written.
        if (take_trail || drop_trail) {
            if (take_trail) {
                line += key;
                WRITE(std::string_view(&line[line.size() - 2], 2));
            }
            take_trail = drop_trail = false;
            continue;
        }
        if (key == '\r' || key == '\n') break;
        if (key == '\b' || byte == 0x7F) {
            if (line.empty()) continue;
            const size_t n = last_char_length(line);
            line.resize(line.size() - n);
            WRITE(n == 2 ? "\b\b  \b\b" : "\b \b");
            continue;
        }
        if (byte < 0x20) continue;
        const bool two = platform::is_sjis_lead(byte);
        const size_t need = two ? 2 : 1;
        // With maxlen 6 and 5 bytes held, a lead byte needs 5 + 2 = 7 and is refused, and
        // drop_trail swallows its second byte; a one-byte key still fits. maxlen must not be
        // negative, as the cast would make it a huge limit.
        if (line.size() + need > static_cast<size_t>(maxlen)) {
            drop_trail = two;
            continue;
        }
        line += key;
        if (two)
            take_trail = true;
        else
            WRITE(std::string_view(&key, 1));
    }
    // Only the end of input leaves a lead byte waiting here, as Enter would have been taken for
    // its trail byte. The lone byte was never echoed, so the screen needs no correction.
    if (take_trail) line.pop_back();
    WRITELN();
    return line;
}

const platform::ScreenModel& console_model() {
    return con().model;
}

void console_feed_keys(std::string_view keys) {
    // In the other modes the cast gives null and the keys are dropped.
    if (auto* m = dynamic_cast<platform::MemoryRenderer*>(con().renderer.get())) m->feed(keys);
}

}  // namespace sola
