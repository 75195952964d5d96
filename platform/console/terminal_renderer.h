// The console on a real terminal through ncursesw: the bank shown is drawn
// in an 80 x 25 area (centred in a larger terminal; a smaller one gets a
// notice instead), Shift-JIS converted to UTF-8 with the PC-98 line-drawing
// codes two columns wide. Redraws are coalesced to a few dozen a second
// however much is written, and a bank that is not shown costs nothing.
// The keyboard is raw: every control key arrives as its code, and what is
// typed in UTF-8 arrives as CP932 bytes. The terminal is given back on every
// way out: close, the exit handlers, a fatal signal. Meanwhile standard
// error is held back and written out once the terminal is back, so that a
// diagnostic is neither drawn over the screen nor lost with it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/console/key_decoder.h"
#include "platform/console/key_input.h"
#include "platform/console/renderer.h"
#include "platform/console/screen_model.h"
#include "platform/console/session_lines.h"

namespace sola::platform {

class TerminalRenderer : public Renderer {
  public:
    // Null when the descriptors are not a usable terminal.
    static std::unique_ptr<TerminalRenderer> open(const ScreenModel& model, int in_fd = 0,
                                                  int out_fd = 1);
    ~TerminalRenderer() override;

    void text(int bank, std::string_view bytes) override;
    void line_end(int bank) override;
    void bank_shown(int bank) override;
    void bell() override;
    void flush() override;
    void close() override;
    void suspend() override;
    void resume() override;

    bool key_waiting() override;
    bool read_key(char& key) override;

    std::uint64_t frames() const { return frames_; }  // redraws done so far

    // Puts the terminal back from a signal handler: async-signal-safe.
    static void emergency_restore();

    // 20 frames a second at most: the task arrow changes on every turn, and
    // each frame costs the idle server CPU; typing still echoes promptly.
    static constexpr int FRAME_MS = 50;

  private:
    TerminalRenderer(const ScreenModel& model, int in_fd, int out_fd);
    bool start();
    void draw();
    void draw_row(int y, int top, int left);
    // The shown bank holds what the last frame drew: changes since then
    // (the task arrow goes round on every cycle) have come back to it.
    bool as_drawn() const;
    void note_drawn();

    struct Glyph {
        wchar_t first = L' ';
        wchar_t second = 0;  // the second column of a two-column character drawn as two
        bool wide = false;   // one glyph two columns wide
    };
    const Glyph& glyph(std::uint16_t code);

    const ScreenModel& model_;
    int in_fd_;
    int out_fd_;
    bool open_ = false;
    bool suspended_ = false;
    KeyInput input_;
    void* screen_ = nullptr;  // ncurses SCREEN
    void* out_file_ = nullptr;
    void* in_file_ = nullptr;

    int drawn_bank_ = -1;
    std::uint64_t drawn_version_ = 0;
    std::vector<Cell> drawn_cells_;  // the bank as the last frame drew it, row by row
    int drawn_cx_ = 0, drawn_cy_ = 0;
    bool drawn_cursor_ = false;
    std::int64_t last_frame_ms_ = 0;
    std::uint64_t frames_ = 0;

    std::deque<char> keys_;
    KeyDecoder decoder_;

    // The last session lines since bank 0 was last shown, to leave them on
    // the terminal when it is given back (the exit line among them).
    std::deque<std::string> last_lines_;
    SessionLines lines_;

    std::unordered_map<std::uint16_t, Glyph> glyphs_;
};

}  // namespace sola::platform
