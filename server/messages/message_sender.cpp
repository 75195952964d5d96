// The line count starts at 12 because the reader's five header lines and
// the prompt already fill part of the console's first page: the first pause
// comes after 8 lines of text, then every 20. A column beyond 80 counts as
// a line too, since the screen wraps there. To a partner of the batch
// exchange, a text line that it would take for the end of the message is
// kept text by a leading blank.
#include "server/messages/message_sender.h"

#include <cstdio>
#include <string>

#include "common/case.h"
#include "common/console.h"
#include "common/dates.h"
#include "common/soladef.h"
#include "platform/files.h"
#include "server/core/scheduler.h"
#include "server/messages/input_wait.h"
#include "server/messages/message_text.h"
#include "server/messages/routing_line_reader.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"

namespace sola {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CTRLC = 0x03;
constexpr char CTRLQ = 0x11;
constexpr char CTRLS = 0x13;
constexpr int PAGELINES = 20;
constexpr int SCREENCOLUMNS = 80;
constexpr int CHARS_PER_YIELD = 500;
constexpr std::string_view MOREPROMPT = "--more--(Cansel to push \"Q\")";

// Ctrl-S at the console (page pauses off) holds the output until Ctrl-Q;
// Ctrl-C, alone or during the hold, ends it.
bool consolestop() {
    if (CN != 0 || MORE || !KEYPRESSED()) return false;
    char key = READKEY();
    if (key == CTRLS) {
        do {
            while (!KEYPRESSED()) {
                WAITING();
                NEXTTASK();
            }
            key = READKEY();
        } while (key != CTRLQ && key != CTRLC);
    }
    return key == CTRLC;
}

class Sender {
  public:
    explicit Sender(bool& go) : go_(go) {}

    void put(char c) {
        SENDTEXT(std::string_view(&c, 1));
        if (c != LF) last_ = c;  // a TNC never gets the line feed
        bool line = false;
        if (c == CR) {
            column_ = 0;
            line = CN == 0;
        } else if (c != LF && ++column_ > SCREENCOLUMNS) {
            line = true;
        }
        if (line) {
            ++lines_;
            column_ = 0;
            MOREPAUSE(lines_, go_);
        }
        if (KINDOFTNC[CN] == KIND_DIRECT_LINE && WAITSEC > 0)
            WAITTENTHS(static_cast<std::int16_t>(10 * WAITSEC));
        if (consolestop()) go_ = false;
        if (!go_) SENDLINE("");
        if (++sent_ % CHARS_PER_YIELD == 0) NEXTTASK();
    }
    char last() const { return last_; }

  private:
    bool& go_;
    int lines_ = 12;
    int column_ = 0;
    long sent_ = 0;
    char last_ = 0;
};

// Which text lines would end the message at the partner.
enum class ENDLINES { NONE, EXALONE, EXORAB };

// At a line start: whether the line is one of those, in any case. c is its
// first byte, already read; the file is left where it was.
bool endcommand(int c, std::FILE* f, ENDLINES ends) {
    if (ends == ENDLINES::NONE || c != '/') return false;
    const long at = std::ftell(f);
    char next[3] = {};
    const std::size_t got = std::fread(next, 1, 3, f);
    std::fseek(f, at, SEEK_SET);
    if (got < 2) return false;
    const std::string word = UPPERCASE(std::string_view(next, 2));
    if (ends == ENDLINES::EXORAB) return word == "EX" || word == "AB";
    return word == "EX" && (got == 2 || next[2] == CR || next[2] == LF);
}

void sendfile(std::string_view path, bool raw, ENDLINES ends) {
    std::FILE* f = platform::open_file(path, "rb");
    if (!f) {
        SENDLINE("*** file not found.");
        return;
    }
    bool go = true;
    Sender out(go);
    int c = std::getc(f);
    if (raw && !(c == 'R' && std::getc(f) == ':')) SENDLINE("");
    std::rewind(f);

    // The leading routing lines, condensed into one "Path:" line.
    std::size_t k = 0;
    while (!raw && LINKON()) {
        const int c1 = std::getc(f);
        if (c1 == EOF) break;
        const int c2 = std::getc(f);
        if (c1 == 'R' && c2 == ':') {
            std::string rest;
            for (c = std::getc(f); c != EOF && c != LF; c = std::getc(f))
                if (c != CR) rest += static_cast<char>(c);
            SENDTEXT(PATHPIECE(++k, rest));
            continue;
        }
        SENDLINE("");
        out.put(static_cast<char>(c1));
        if (c2 != EOF && go) out.put(static_cast<char>(c2));
        break;
    }
    // Only a carriage return ends a line on the air; the line feed after it
    // is never sent.
    bool linestart = true;
    while (go && LINKON() && (c = std::getc(f)) != EOF) {
        if (linestart && endcommand(c, f, ends)) out.put(' ');
        if (c != LF) linestart = c == CR;
        out.put(static_cast<char>(c));
    }
    std::fclose(f);
    if (out.last() != CR && CN != 0) SENDCHAR(CR, true);
    if (!LINKON()) LOGOUT();
}

}  // namespace

void MOREPAUSE(int count, bool& go) {
    if (CN != 0 || !MORE || count == 0 || count % PAGELINES != 0) return;
    const int x = WHEREX(), y = WHEREY();
    CRTOUT(MOREPROMPT, WHITE);
    GOTOXY(x, y);
    const INPUTWAIT w = WAITINPUT();
    if (w == INPUTWAIT::BYTE) {
        const char key = READKEY();
        if (key == 'Q' || key == 'q') go = false;
    }
    CRTOUT(std::string(MOREPROMPT.size(), ' '), WHITE);
    GOTOXY(x, y);
    if (w == INPUTWAIT::TIMEDOUT) {
        SENDLINE("*** Time Out " + NOWSTR());
        LOGOUT();
        go = false;
    }
}

void SENDMAILTEXT(std::string_view path, bool raw) {
    sendfile(path, raw, ENDLINES::NONE);
}

void SENDBATCHTEXT(std::string_view path, bool whole) {
    sendfile(path, true, whole ? ENDLINES::EXALONE : ENDLINES::EXORAB);
}

}  // namespace sola
