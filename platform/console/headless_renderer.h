// The console without a screen, for a service manager and for tests that
// drive the server through pipes: every line written to the session bank
// goes to standard output as UTF-8 when the line ends, and keys are read
// from standard input while it is open. At end of input the keyboard is no
// longer read, nor watched by the idle sleep.
#pragma once

#include <deque>

#include "platform/console/key_input.h"
#include "platform/console/renderer.h"
#include "platform/console/session_lines.h"

namespace sola::platform {

class HeadlessRenderer : public Renderer {
  public:
    HeadlessRenderer(int in_fd = 0, int out_fd = 1);
    ~HeadlessRenderer() override { close(); }

    void text(int bank, std::string_view bytes) override;
    void line_end(int bank) override;
    void close() override;

    bool key_waiting() override;
    bool read_key(char& key) override;

  private:
    void emit(std::string_view line);

    int out_fd_;
    KeyInput input_;
    std::deque<char> keys_;
    SessionLines lines_;
};

}  // namespace sola::platform
