// What is written to the session bank, put together into whole lines: the
// form in which the headless console prints the session text, and in which
// the terminal keeps the last lines to leave on screen after it exits.
// A backspace takes back one byte; carriage returns and bells are dropped;
// a line feed or a line end completes the line; any other control byte but
// the tab is shown in caret form ("^[" for ESC), so that what a caller
// sends cannot drive the terminal that shows it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sola::platform {

class SessionLines {
  public:
    // Called with the Shift-JIS bytes of each completed line.
    explicit SessionLines(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

    void text(std::string_view bytes);
    void line_end();
    // Hands over an unfinished line as if it had ended (at exit).
    void finish();

  private:
    std::function<void(std::string_view)> sink_;
    std::string line_;
};

}  // namespace sola::platform
