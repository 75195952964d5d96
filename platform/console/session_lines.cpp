// Session text into lines.
#include "platform/console/session_lines.h"

namespace sola::platform {

void SessionLines::text(std::string_view bytes) {
    for (const char c : bytes) {
        switch (c) {
            case '\b':
                // A backspace cannot reach back into a line already handed over.
                if (!line_.empty()) line_.pop_back();
                break;
            case '\n':
                line_end();
                break;
            case '\r':
            case '\a':
                break;
            default:
                line_ += c;
        }
    }
}

void SessionLines::line_end() {
    // The view holds only until the clear below, so the sink must copy what it keeps.
    sink_(line_);
    line_.clear();
}

void SessionLines::finish() {
    // With nothing pending, a repeated finish adds no blank line.
    if (!line_.empty()) line_end();
}

}  // namespace sola::platform
