// The user's side of the line protocol: SENDTEXT, SENDLINE and READLINE for
// the running task, on a radio port through its channel and on the console
// through the keyboard and the session bank.
#include "server/tnc/line_protocol.h"

#include <algorithm>
#include <cstdint>

#include "common/soladef.h"
#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"

namespace sola {
namespace {

constexpr std::size_t LINEMAX = 255;  // LINEBUF holds 255 bytes
constexpr std::int32_t TICKWRAP = 30000;
constexpr int BYTESPERYIELD = 64;
// No TNC answers a command at such length: a device that keeps talking
// beyond it is read on at the next look, so that the port task goes on.
constexpr std::size_t MAXTNCSAY = 16384;

// A fast line (a network channel, a TNC with room in its buffer) takes each
// byte at once, so SENDCHAR never waits and so never yields: without a
// yield of its own a long text would hold up every other port to its end.
PerPort<int> unyielded{};

void send_byte(char c) {
    SENDCHAR(c, true);
    if (++unyielded[CN] >= BYTESPERYIELD) {
        unyielded[CN] = 0;
        NEXTTASK();
    }
}

// Ticks gone since the start, across any number of wraps of the tick
// counter, as long as it is read at least once per wrap (each waiting turn
// reads it, and a turn lasts far less than 30000 ticks).
class Stopwatch {
  public:
    Stopwatch() : mark_(GETTICK()) {}
    void restart() {
        mark_ = GETTICK();
        gone_ = 0;
    }
    std::int64_t elapsed() {
        const std::int32_t d = TICKSSINCE(mark_);
        mark_ = (mark_ + d) % TICKWRAP;
        gone_ += d;
        return gone_;
    }

  private:
    std::int32_t mark_;
    std::int64_t gone_ = 0;
};

// The running task's input time-out in ticks; negative when the configured
// figure gives none (the wait is then skipped).
std::int64_t input_limit() {
    std::int32_t blocks = 0;
    std::int32_t rest = 0;
    GETTIMEOUT(blocks, rest);
    if (blocks < 0) return -1;
    return std::int64_t{blocks} * 20000 + rest;
}

// One waiting turn that wants to run again within `remaining` ticks.
void wait_turn(std::int64_t remaining) {
    WAITING(static_cast<std::int32_t>(std::clamp<std::int64_t>(remaining, 1, 20000)));
    NEXTTASK();
}

// Where the last character of s starts: a lead byte takes the byte after
// it along, so the scan has to begin at the start of the line.
std::size_t last_char_start(std::string_view s) {
    std::size_t i = 0;
    std::size_t start = 0;
    while (i < s.size()) {
        start = i;
        i += ISLEADBYTE(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    }
    return start;
}

// Backspace on LINEBUF: removes the last character, both bytes of a
// two-byte one; the monitor then erases its second column too.
void backspace(STRING255& buf) {
    if (buf.empty()) return;
    const std::size_t start = last_char_start(buf.view());
    const bool wide = buf.size() - start == 2;
    buf = buf.view().substr(0, start);
    if (wide) MONITORERASE();
}

// One received byte into the line being assembled, as READLINE takes it:
// printable bytes are kept, backspace edits, other control bytes are
// dropped. True when the byte ends the line.
bool add_line_byte(STRING255& buf, char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x1B) {
        buf = buf.str() + c;
    } else if (b == 0x08) {
        backspace(buf);
    }
    return b == 0x0D || buf.size() >= LINEMAX;
}

// The console's SENDTEXT: the bytes go to the session bank in white, line
// feeds and NULs skipped, backspace and tab edited as the monitor does.
void console_text(std::string_view text) {
    std::string run;
    auto flush = [&run] {
        if (!run.empty()) CRTOUT(run, WHITE);
        run.clear();
    };
    for (const char c : text) {
        switch (static_cast<unsigned char>(c)) {
            case 0x00:
            case 0x0A:
                break;
            case 0x08:
                flush();
                MONITORERASE();
                break;
            case 0x09:
                flush();
                MONITORTAB();
                break;
            case 0x0D:
                flush();
                CRTOUTLN("", WHITE);
                break;
            default:
                run += c;
        }
    }
    flush();
}

}  // namespace

bool ISCONNECTREPORT(std::string_view line) {
    return line.find("*** CONNECTED to ") != std::string_view::npos;
}

void KEEPCONNECTREPORT(std::string_view line) {
    if (ISCONNECTREPORT(line)) KEPTCONNECT[CN] = line;
}

std::string TAKEKEPTCONNECT() {
    std::string line = KEPTCONNECT[CN].str();
    KEPTCONNECT[CN].clear();
    return line;
}

bool READTNCOUTPUT(bool show) {
    const int cn = CN;
    bool reported = false;
    PACER pace(BYTESPERTURN);
    for (std::size_t n = 0; n < MAXTNCSAY && RSLOC(); ++n) {
        pace.step();
        if (!RSLOC()) break;
        if (add_line_byte(LINEBUF[cn], READCHAR(show))) {
            reported = reported || ISCONNECTREPORT(LINEBUF[cn].view());
            KEEPCONNECTREPORT(LINEBUF[cn].view());
            LINEBUF[cn].clear();
        }
    }
    // What is left is a prompt or an answer cut short, unless it may be
    // the start of a report.
    if (LINEBUF[cn].view().find('*') == std::string_view::npos) LINEBUF[cn].clear();
    return reported;
}

bool ISLEADBYTE(unsigned char b) {
    return (b >= 0x81 && b <= 0x84) || (b >= 0x88 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA);
}

void SENDTEXT(std::string_view text) {
    if (CN == 0) {
        console_text(text);
        return;
    }
    for (const char c : text) {
        if (!LINKON()) return;  // the rest is lost with the link
        if (c != '\0') send_byte(c);
    }
}

void SENDLINE(std::string_view text) {
    if (!text.empty() && LINKON()) SENDTEXT(text);
    if (CN != 0 && LINKON()) {
        send_byte('\r');
    } else {
        CRTOUTLN("", WHITE);
    }
}

void READLINE(std::string& line, bool show) {
    const int cn = CN;
    line.clear();
    TIMEOUTFLG[cn] = !TNCCONNECTED[cn];

    // Waiting at entry: with a caller (or a forwarding run) for the input
    // time-out; an idle port only lets the others run once.
    std::int64_t limit = -1;
    if (CONN[cn] || FWDSTART[cn]) {
        limit = input_limit();
        if (limit >= 0) {
            TIMEOUTFLG[cn] = false;
            Stopwatch since_entry;
            do {
                const std::int64_t gone = since_entry.elapsed();
                if (RSLOC()) {
                    NEXTTASK();
                } else {
                    wait_turn(limit - gone);
                }
                TIMEOUTFLG[cn] = since_entry.elapsed() > limit;
            } while (!RSLOC() && !TIMEOUTFLG[cn]);
        }
    } else {
        if (!RSLOC()) WAITING();
        NEXTTASK();
    }

    // Reading. A begun line times out counted from its last byte, and ends
    // when the link drops, so that a caller who stops in mid-line cannot
    // hold the port; its bytes are dropped in both cases.
    Stopwatch since_byte;
    bool done = false;
    while (!done) {
        if (TIMEOUTFLG[cn]) break;
        if (!RSLOC()) {
            if (!CONN[cn]) break;  // idle: a partial line waits in LINEBUF
            if (!LINKON()) {
                LINEBUF[cn].clear();
                break;
            }
            if (limit >= 0) {
                const std::int64_t gone = since_byte.elapsed();
                if (gone > limit) {
                    LINEBUF[cn].clear();
                    TIMEOUTFLG[cn] = true;
                    break;
                }
                wait_turn(limit - gone);
            } else {
                WAITING();
                NEXTTASK();
            }
            continue;
        }
        const char c = READCHAR(show);
        since_byte.restart();
        done = add_line_byte(LINEBUF[cn], c);
    }
    if (!done) return;

    if (!CONN[cn]) CRTOUT(std::string(1, static_cast<char>('0' + cn)) + "}", GREEN);
    line = LINEBUF[cn].str();
    if (!LINKON() && !line.empty() && ISLEADBYTE(static_cast<unsigned char>(line.back()))) {
        CRTOUT("\r", WHITE);
    }
    LINEBUF[cn].clear();
}

}  // namespace sola
