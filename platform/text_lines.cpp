// The line reader: one byte at a time through the stdio buffer, CR followed
// by LF taken as one line end.
#include "platform/text_lines.h"

#include "platform/files.h"

namespace sola::platform {

TextLines::TextLines(std::string_view path) : file_(open_file(path, "rb")) {}

TextLines::TextLines(std::FILE* file) : file_(file) {}

TextLines::~TextLines() {
    close();
}

// Clearing the pointer makes a second close, or the destructor after an explicit one, do nothing,
// and makes next return false from then on.
void TextLines::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool TextLines::next(std::string& line) {
    line.clear();
    if (!file_) return false;
    // The unlocked read takes no stream lock, so one reader must not be shared between threads.
    int c = getc_unlocked(file_);
    if (c == EOF) return false;
    while (c != EOF) {
        if (c == '\n') return true;
        if (c == '\r') {
            const int d = getc_unlocked(file_);
            // After a lone CR the byte read ahead belongs to the next line: "a\rb" gives "a", then
            // "b".
            if (d != '\n' && d != EOF) ungetc(d, file_);
            return true;
        }
        line.push_back(static_cast<char>(c));
        c = getc_unlocked(file_);
    }
    return true;
}

// Empty text gives no lines, and a final line end adds no empty one: "a\r\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
        lines.emplace_back(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
        i = j + 1;
    }
    return lines;
}

}  // namespace sola::platform
