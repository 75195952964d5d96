// The terminal renderer over ncursesw, and the terminal's restoration on
// every way out of the program.
#include "platform/console/terminal_renderer.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/fatal.h"
#include "platform/io_wait.h"

namespace sola::platform {
namespace {

constexpr int COLS80 = ScreenModel::COLS;
constexpr int ROWS25 = ScreenModel::ROWS;
constexpr std::size_t KEPT_LINES = 4;

// ---- what a signal handler needs to give the terminal back --------------
// Filled while the terminal is ours; read by the handlers, so plain data.
std::atomic<bool> g_active{false};
int g_fd = -1;
termios g_saved{};
char g_reset[256];
std::size_t g_reset_len = 0;
// Standard error while the screen is ours: held in an unnamed file, so that
// a diagnostic neither scribbles over the screen nor vanishes with it when
// the terminal leaves its alternate screen; it is written out once the
// terminal is back.
std::atomic<int> g_err_saved{-1};
int g_err_file = -1;
volatile sig_atomic_t g_resized = 0;

struct sigaction g_previous[NSIG];
bool g_handlers_installed = false;

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void on_winch(int) {
    g_resized = 1;
    interrupt_sleep();  // the idle server redraws at once
}

void hold_stderr() {
    if (!::isatty(STDERR_FILENO)) return;
    int f = ::open("/tmp", O_TMPFILE | O_RDWR, 0600);
    if (f < 0) {
        char name[] = "/tmp/sola-stderr-XXXXXX";
        f = ::mkstemp(name);
        if (f < 0) return;
        ::unlink(name);
    }
    const int saved = ::dup(STDERR_FILENO);
    if (saved < 0 || ::dup2(f, STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        ::close(f);
        return;
    }
    g_err_file = f;
    g_err_saved.store(saved);
}

// Async-signal-safe: the handlers call it.
void release_stderr() {
    const int saved = g_err_saved.exchange(-1);
    if (saved < 0) return;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    char buf[1024];
    ssize_t n;
    off_t at = 0;
    while ((n = ::pread(g_err_file, buf, sizeof buf, at)) > 0) {
        write_all(STDERR_FILENO, buf, static_cast<std::size_t>(n));
        at += n;
    }
    ::close(g_err_file);
    g_err_file = -1;
}

// A fault or an ending signal: give the terminal back, then let the signal
// do what it would have done without us.
void on_fatal_signal(int sig, siginfo_t* info, void* uctx) {
    TerminalRenderer::emergency_restore();
    const struct sigaction& prev = g_previous[sig];
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
        prev.sa_sigaction(sig, info, uctx);
        return;
    }
    if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
        prev.sa_handler(sig);
        return;
    }
    sigaction(sig, &prev, nullptr);
    // A fault from the kernel repeats by itself once we return; anything
    // else is sent again.
    const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE;
    if (!(fault && info && info->si_code > 0)) raise(sig);
}

void install_handlers() {
    if (g_handlers_installed) return;
    g_handlers_installed = true;

    struct sigaction winch {};
    winch.sa_handler = on_winch;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;  // a resize must not cut short anybody's system call
    sigaction(SIGWINCH, &winch, nullptr);

    // A stack overflow runs the handler on the alternate stack; make sure
    // there is one.
    stack_t ss{};
    if (sigaltstack(nullptr, &ss) == 0 && (ss.ss_flags & SS_DISABLE)) {
        static char alt[64 * 1024];
        ss.ss_sp = alt;
        ss.ss_size = sizeof alt;
        ss.ss_flags = 0;
        sigaltstack(&ss, nullptr);
    }
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (const int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(sig, &sa, &g_previous[sig]);
    // The ending signals stay with whoever handles them already (the server
    // ends in order and gives the terminal back on its way out); where nobody
    // does, they would kill us with the terminal still raw.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction cur {};
        sigaction(sig, nullptr, &cur);
        if (!(cur.sa_flags & SA_SIGINFO) && cur.sa_handler == SIG_DFL)
            sigaction(sig, &sa, &g_previous[sig]);
    }
}

void append_cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
    const std::size_t n = std::strlen(s);
    if (g_reset_len + n >= sizeof g_reset) return;
    std::memcpy(g_reset + g_reset_len, s, n);
    g_reset_len += n;
}

// The character set: UTF-8 output needs a UTF-8 locale.
void use_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The console colours by number (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 yellow, 7 white; 8 to 15 the bright ones) in ncurses terms.
constexpr short CURSES_COLOUR[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

wchar_t decode_first(const std::string& utf8) {
    wchar_t wc = 0;
    std::mbstate_t st{};
    const std::size_t n = std::mbrtowc(&wc, utf8.data(), utf8.size(), &st);
    if (n == 0 || n > utf8.size()) return L'\uFFFD';
    return wc;
}

}  // namespace

std::unique_ptr<TerminalRenderer> TerminalRenderer::open(const ScreenModel& model, int in_fd,
                                                         int out_fd) {
    if (!::isatty(out_fd) || !::isatty(in_fd)) return nullptr;
    std::unique_ptr<TerminalRenderer> r(new TerminalRenderer(model, in_fd, out_fd));
    if (!r->start()) return nullptr;
    return r;
}

TerminalRenderer::TerminalRenderer(const ScreenModel& model, int in_fd, int out_fd)
    : model_(model),
      in_fd_(in_fd),
      out_fd_(out_fd),
      input_(in_fd),
      lines_([this](std::string_view line) {
          last_lines_.emplace_back(line);
          if (last_lines_.size() > KEPT_LINES) last_lines_.pop_front();
      }) {}

TerminalRenderer::~TerminalRenderer() {
    close();
}

bool TerminalRenderer::start() {
    termios saved{};
    if (tcgetattr(out_fd_, &saved) != 0) return false;
    use_utf8_locale();
    install_handlers();

    FILE* out = fdopen(::dup(out_fd_), "w");
    FILE* in = fdopen(::dup(in_fd_), "r");
    if (out == nullptr || in == nullptr) {
        if (out) std::fclose(out);
        if (in) std::fclose(in);
        return false;
    }
    SCREEN* screen = newterm(nullptr, out, in);
    if (screen == nullptr) {
        std::fclose(out);
        std::fclose(in);
        return false;
    }
    screen_ = screen;
    out_file_ = out;
    in_file_ = in;
    raw();  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and the rest arrive as codes
    noecho();
    nonl();  // Enter gives 0Dh
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        use_default_colors();
        for (short c = 0; c < 8; ++c) init_pair(static_cast<short>(c + 1), CURSES_COLOUR[c], -1);
    }

    g_reset_len = 0;
    append_cap("sgr0");
    append_cap("cnorm");
    append_cap("rmcup");
    g_saved = saved;
    g_fd = out_fd_;
    g_active.store(true);
    set_emergency_restore(&TerminalRenderer::emergency_restore);
    hold_stderr();

    open_ = true;
    g_resized = 0;
    draw();
    return true;
}

void TerminalRenderer::emergency_restore() {
    if (!g_active.exchange(false)) return;
    write_all(g_fd, g_reset, g_reset_len);
    tcsetattr(g_fd, TCSANOW, &g_saved);
    release_stderr();
}

void TerminalRenderer::close() {
    if (!open_) return;
    open_ = false;
    cancel_wake(this);
    input_.close();
    g_active.store(false);
    set_emergency_restore(nullptr);
    endwin();
    tcsetattr(out_fd_, TCSANOW, &g_saved);
    delscreen(static_cast<SCREEN*>(screen_));
    std::fclose(static_cast<FILE*>(out_file_));
    std::fclose(static_cast<FILE*>(in_file_));
    release_stderr();
    // What the session bank said last stays readable on the terminal.
    lines_.finish();
    for (const std::string& line : last_lines_) {
        const std::string out = cp932_to_utf8(line) + "\n";
        write_all(out_fd_, out.data(), out.size());
    }
    last_lines_.clear();
}

// The terminal in the mode the program found it, standard error through to
// it, until resume; no drawing meanwhile.
void TerminalRenderer::suspend() {
    if (!open_ || suspended_) return;
    suspended_ = true;
    g_active.store(false);
    set_emergency_restore(nullptr);
    endwin();
    tcsetattr(out_fd_, TCSANOW, &g_saved);
    release_stderr();
}

void TerminalRenderer::resume() {
    if (!suspended_) return;
    suspended_ = false;
    g_active.store(true);
    set_emergency_restore(&TerminalRenderer::emergency_restore);
    hold_stderr();
    reset_prog_mode();
    g_resized = 1;  // the size may have changed meanwhile: redraw whole
    flush();
}

void TerminalRenderer::text(int bank, std::string_view bytes) {
    if (bank == 0) lines_.text(bytes);
    if (bytes.find('\a') != std::string_view::npos) bell();
}

void TerminalRenderer::line_end(int bank) {
    if (bank == 0) lines_.line_end();
}

void TerminalRenderer::bank_shown(int bank) {
    if (bank == 0) {
        lines_.finish();
        last_lines_.clear();
    }
}

void TerminalRenderer::bell() {
    if (open_) beep();
}

void TerminalRenderer::flush() {
    if (!open_ || suspended_) return;
    const int bank = model_.shown();
    const bool resized = g_resized != 0;
    if (!resized && bank == drawn_bank_ && model_.version(bank) == drawn_version_) return;
    // Without this an idle server would draw 20 frames a second for ever:
    // each frame's cycle moves the arrow round and back again.
    if (!resized && bank == drawn_bank_ && as_drawn()) {
        drawn_version_ = model_.version(bank);
        cancel_wake(this);
        return;
    }
    const std::int64_t now = steady_ms();
    if (!resized && now - last_frame_ms_ < FRAME_MS) {
        wake_at(this, last_frame_ms_ + FRAME_MS);  // the change waits for its frame
        return;
    }
    if (resized) {
        g_resized = 0;
        winsize ws{};
        if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            resize_term(ws.ws_row, ws.ws_col);
        clearok(curscr, TRUE);
        drawn_bank_ = -1;
    }
    draw();
}

bool TerminalRenderer::as_drawn() const {
    if (drawn_cells_.size() != static_cast<std::size_t>(ROWS25 * COLS80)) return false;
    if (model_.cursor_visible() != drawn_cursor_) return false;
    // A hidden cursor's place is not seen (every field written moves it).
    if (drawn_cursor_ &&
        (model_.cursor_x(drawn_bank_) != drawn_cx_ || model_.cursor_y(drawn_bank_) != drawn_cy_))
        return false;
    std::size_t i = 0;
    for (int y = 1; y <= ROWS25; ++y)
        for (int x = 1; x <= COLS80; ++x, ++i) {
            const Cell& c = model_.cell(drawn_bank_, x, y);
            if (c.ch != drawn_cells_[i].ch || c.attr != drawn_cells_[i].attr) return false;
        }
    return true;
}

void TerminalRenderer::note_drawn() {
    drawn_cells_.clear();
    for (int y = 1; y <= ROWS25; ++y)
        for (int x = 1; x <= COLS80; ++x) drawn_cells_.push_back(model_.cell(drawn_bank_, x, y));
    drawn_cursor_ = model_.cursor_visible();
    drawn_cx_ = model_.cursor_x(drawn_bank_);
    drawn_cy_ = model_.cursor_y(drawn_bank_);
}

// A whole frame after a change of bank or size; otherwise only the rows
// changed since the last frame (the task arrow moves on every turn).
void TerminalRenderer::draw() {
    const int bank = model_.shown();
    const bool whole = bank != drawn_bank_;
    const std::uint64_t since = drawn_version_;
    drawn_bank_ = bank;
    drawn_version_ = model_.version(bank);
    last_frame_ms_ = steady_ms();
    ++frames_;
    note_drawn();

    if (LINES < ROWS25 || COLS < COLS80) {
        erase();
        curs_set(0);
        attrset(A_NORMAL);
        char notice[128];
        std::snprintf(notice, sizeof notice, "Console needs 80 x 25; this terminal is %d x %d.",
                      COLS, LINES);
        mvaddnstr(0, 0, notice, COLS);
        refresh();
        return;
    }
    if (whole) erase();
    const int top = (LINES - ROWS25) / 2;
    const int left = (COLS - COLS80) / 2;
    for (int y = 1; y <= ROWS25; ++y)
        if (whole || model_.row_version(bank, y) > since) draw_row(y, top, left);
    attrset(A_NORMAL);
    if (model_.cursor_visible()) {
        curs_set(1);
        move(top + model_.cursor_y(bank) - 1, left + model_.cursor_x(bank) - 1);
    } else {
        curs_set(0);
    }
    refresh();
}

void TerminalRenderer::draw_row(int y, int top, int left) {
    const int bank = model_.shown();
    for (int x = 1; x <= COLS80; ++x) {
        const Cell& c = model_.cell(bank, x, y);
        const int colour = c.attr & 7;
        const attr_t attrs = (c.attr & 8) ? A_BOLD : A_NORMAL;
        const short pair = has_colors() ? static_cast<short>(colour + 1) : 0;
        const Glyph* g;
        if ((c.attr & LEAD_HALF) && x < COLS80) {
            g = &glyph(static_cast<std::uint16_t>(c.ch << 8 | model_.cell(bank, x + 1, y).ch));
        } else if (c.attr & TRAIL_HALF) {
            continue;  // drawn with its lead half
        } else {
            g = &glyph(c.ch);
        }
        cchar_t cc;
        wchar_t wc[2] = {g->first, 0};
        setcchar(&cc, wc, attrs, pair, nullptr);
        mvadd_wch(top + y - 1, left + x - 1, &cc);
        if (c.attr & LEAD_HALF) {
            if (!g->wide) {
                wc[0] = g->second;
                setcchar(&cc, wc, attrs, pair, nullptr);
                mvadd_wch(top + y - 1, left + x, &cc);
            }
            ++x;
        }
    }
}

// Codes below 100h are single bytes; above, a lead and a trail byte.
const TerminalRenderer::Glyph& TerminalRenderer::glyph(std::uint16_t code) {
    auto it = glyphs_.find(code);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (code < 0x100) {
        if (code < 0x20 || code == 0x7F)
            g.first = L' ';  // a control byte shows as a blank
        else if (code < 0x7F)
            g.first = static_cast<wchar_t>(code);
        else if (code >= 0xA1 && code <= 0xDF)
            g.first = static_cast<wchar_t>(0xFF61 + (code - 0xA1));  // half-width katakana
        else
            g.first = L'\uFFFD';
    } else {
        const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        wchar_t wc = decode_first(cp932_to_utf8(std::string_view(bytes, 2)));
        int w = ::wcwidth(wc);
        if (w < 1) {
            wc = L'\uFFFD';
            w = 1;
        }
        g.first = wc;
        g.wide = w == 2;
        // A two-byte character drawn one column wide fills its second column:
        // line drawing that runs on to the right continues the line.
        if (!g.wide)
            g.second = (wc == L'\u2500' || wc == L'\u250C' || wc == L'\u2514') ? L'\u2500' : L' ';
    }
    return glyphs_.emplace(code, g).first->second;
}

bool TerminalRenderer::key_waiting() {
    if (keys_.empty()) decoder_.feed(input_.read(0), keys_);
    return !keys_.empty();
}

bool TerminalRenderer::read_key(char& key) {
    while (keys_.empty()) {
        if (!input_.open()) return false;
        flush();
        decoder_.feed(input_.read(FRAME_MS), keys_);
    }
    key = keys_.front();
    keys_.pop_front();
    return true;
}

}  // namespace sola::platform
