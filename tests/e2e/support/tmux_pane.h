// A real terminal for the end-to-end tests: a tmux server of its own (on a
// socket in a scratch directory) with one 80 x 25 UTF-8 pane running sh.
// Keys go in as tmux send-keys, and capture-pane reads back what a person
// at that terminal would see.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/process.h"

namespace sola::e2e {

class TmuxPane {
  public:
    // env: extra "NAME=value" words for the pane's shell.
    explicit TmuxPane(const TempDir& dir, std::string_view env = {});
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    static bool available();  // tmux is installed

    std::string size();                // "80x25"
    void type(std::string_view text);  // the characters as they are
    void key(std::string_view name);   // a tmux key name: Escape, Enter, C-c
    void line(std::string_view text);  // text, then Enter
    std::string screen();              // the pane's rows, one a line

    // Captures until pred holds or timeout_ms has gone; the last capture.
    std::string wait_for(const std::function<bool(const std::string&)>& pred,
                         int timeout_ms = 10000);
    std::string wait_for(std::string_view text, int timeout_ms = 10000);

  private:
    std::string tmux() const;
    std::string sock_;
};

// A shell command's standard output.
std::string shell_output(const std::string& command);
// s in single quotes for sh.
std::string sh_quoted(std::string_view s);

}  // namespace sola::e2e
