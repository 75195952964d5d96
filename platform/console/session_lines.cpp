// Session text into lines.
#include "platform/console/session_lines.h"

namespace sola::platform {

void SessionLines::text(std::string_view bytes) {
    for (const char c : bytes) {
        switch (c) {
            case '\b':
                if (!line_.empty()) line_.pop_back();
                break;
            case '\n':
                line_end();
                break;
            case '\r':
            case '\a':
                break;
            case '\t':
                line_ += c;
                break;
            default:
                // A caller's escape sequence would act on the sysop's
                // terminal or the service log: other control bytes show in
                // caret form (ESC as "^["). No trail byte of a Shift-JIS
                // character is below 40h, so none is taken for one.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    line_ += '^';
                    line_ += static_cast<char>(c ^ 0x40);
                } else {
                    line_ += c;
                }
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
