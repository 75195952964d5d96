// FILE_SEND. The file is read as the old text-file reader did: a turn that
// starts at a line end first steps over it, then takes up to 255 bytes of
// the line it stands in. So an empty line in the middle goes out as a bare
// carriage return, an empty first line is skipped, and a file whose last
// line ends with a line end is followed by one extra bare carriage return.
// CR LF, LF and a lone CR each end a line; no line feed is ever sent.
#include "terminal/upload.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/texts.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "terminal/terminal_channels.h"

namespace sola::kotori {
namespace {

// The upload file with one byte of look-ahead.
class UploadText {
  public:
    explicit UploadText(std::FILE* f) : f_(f) {}
    ~UploadText() { std::fclose(f_); }
    UploadText(const UploadText&) = delete;
    UploadText& operator=(const UploadText&) = delete;

    bool eof() { return peek() == EOF; }
    bool eoln() {
        const int c = peek();
        return c == EOF || c == '\r' || c == '\n';
    }
    void skip_line_end() {
        if (get() == '\r' && peek() == '\n') get();
    }
    LINEBUFF read_piece() {
        std::string piece;
        while (piece.size() < LINEBUFF::capacity && !eoln()) piece += static_cast<char>(get());
        return piece;
    }

  private:
    int peek() {
        if (next_ == NONE) {
            next_ = std::getc(f_);
            if (next_ == EOF && std::ferror(f_))
                platform::fatal_file_error("reading", SEND_FN, errno);
        }
        return next_;
    }
    int get() {
        const int c = peek();
        next_ = NONE;
        return c;
    }

    static constexpr int NONE = -2;
    std::FILE* f_;
    int next_ = NONE;
};

}  // namespace

void FILE_SEND() {
    WRITE(TEXT(T::KOTORI_SEND_ASK));
    SEND_FN = READLN(static_cast<int>(SEND_FN.capacity));
    // A directory opens on Linux but cannot be read; DOS refused to open it.
    std::FILE* f = platform::is_directory(SEND_FN) ? nullptr : platform::open_file(SEND_FN, "rb");
    if (f == nullptr) {
        WRITELN(TEXT(T::KOTORI_SEND_MISSING));
        return;
    }
    WRITELN(TEXT(T::KOTORI_SEND_BEFORE) + SEND_FN.str() + TEXT(T::KOTORI_SEND_AFTER));
    {
        UploadText SEND_FILE(f);
        LINEBUFF LINE;
        while (!SEND_FILE.eof()) {
            if (SEND_FILE.eoln()) {
                SEND_FILE.skip_line_end();
                LINE.clear();
            }
            if (!SEND_FILE.eoln()) LINE = SEND_FILE.read_piece();
            RS_PUT(LINE);
        }
    }
    WRITELN(TEXT(T::KOTORI_SEND_DONE));
}

}  // namespace sola::kotori
