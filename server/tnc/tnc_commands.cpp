// The TNC's command language as the server speaks it: each command preceded
// by Ctrl-C (except on a TNC always in reach of commands), the escape from
// transparent mode with its silences, and "T" to enter it.
#include "server/tnc/tnc_commands.h"

#include <string>
#include <string_view>

#include "common/soladef.h"
#include "common/texts.h"
#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

constexpr char CTRL_C = 0x03;            // the TNC's command character
constexpr char CTRL_X = 0x18;            // cancels a half-typed TNC command line
constexpr std::uint8_t ALWAYSREADY = 4;  // takes commands without Ctrl-C
// A command cut short by a connecting station is typed again, this often
// at most.
constexpr int MAXTYPINGS = 3;
// What a TNC said before it took "T" has come in once it has been quiet
// this long (a report takes a quarter of a second at 1200 bit/s, and a
// line through a network or a loaded host takes longer); a caller who
// talks all along holds the session back this long at most.
constexpr int QUIETTENTHS = 10;
constexpr int MAXDROPTENTHS = 50;

std::uint8_t kind() {
    return KINDOFTNC[CN];
}

// Three Ctrl-C, then two seconds of silence: after two seconds of silence
// before them too, the TNC takes them as its escape. True when it answered.
bool escape_round() {
    while (!CTSON()) {
        if (LIVECHANNEL() == nullptr) return false;
        WAITING();
        NEXTTASK();
    }
    for (int i = 0; i < 3; ++i) {
        SENDCHAR(CTRL_C, false);
        WAITTENTHS(2);
    }
    WAITTENTHS(20);
    return RSLOC();
}

// Whether the TNC says anything within `tenths`.
bool answers_within(int tenths) {
    for (int i = 0; i < tenths; ++i) {
        if (RSLOC()) return true;
        WAITTENTHS(1);
    }
    return RSLOC();
}

// The link ended after "T" went out: a TNC that took "T" only after the
// end is transparent without a link and would never report a caller
// again. A Ctrl-C tells: in command mode the TNC answers at once, while
// transparent it holds the byte as a possible escape and says nothing.
void leave_transparent_without_link() {
    READTNCOUTPUT(TNCECHO);  // what it said before is no answer
    SENDCHAR(CTRL_C, false);
    if (answers_within(5)) return;
    WAITTENTHS(20);
    escape_round();
}

// The most of a linked station's lines kept from before transparent mode:
// a greeting, a system identifier and a prompt.
constexpr std::size_t HEARDMAX = 2048;

// What a linked station sent, from what the TNC showed in converse mode
// before its prompt: every line but the empty ones and the TNC's reports
// ("*** connect request: ..."), each ended by CR, line feeds dropped.
std::string station_lines(std::string_view shown) {
    std::string kept;
    while (!shown.empty()) {
        const std::size_t cr = shown.find('\r');
        std::string line(shown.substr(0, cr));
        std::erase(line, '\n');
        const bool ended = cr != std::string_view::npos;
        shown.remove_prefix(ended ? cr + 1 : shown.size());
        if (line.empty() || line.starts_with("*** ")) continue;
        kept += line;
        if (ended) kept += '\r';
    }
    return kept;
}

}  // namespace

bool DRAININPUT() {
    WAITTENTHS(1);
    // A channel that went away brings nothing more.
    while (!RSLOC() && LIVECHANNEL() != nullptr) {
        WAITING();
        NEXTTASK();
        if (kind() != KIND_DIRECT_LINE) SENDCHAR(CTRL_X, false);
    }
    return READTNCOUTPUT(TNCECHO);
}

void TNCCOMMAND(std::string_view text) {
    if (kind() == KIND_DIRECT_LINE) return;
    // A station that connects while the command is typed takes the TNC to
    // converse mode, where the rest would go to it as data: the TNC is
    // brought back with Ctrl-C and the command typed again. The report is
    // kept for the port task.
    // The carrier tells of the connect at once, its report may come late:
    // a carrier that rises while the command goes out is such a station.
    for (int attempt = 1;; ++attempt) {
        const bool again = kind() != ALWAYSREADY && attempt < MAXTYPINGS;
        const bool carrier = CARRIERON();
        auto connected = [carrier] { return !carrier && CARRIERON(); };
        if (kind() != ALWAYSREADY) {
            SENDCHAR(CTRL_C, false);
            WAITTENTHS(2);
        }
        if (((RSLOC() && DRAININPUT()) || connected()) && again) continue;
        bool interrupted = false;
        // A yield after every byte lets a long command interleave with the ports.
        for (const char c : text) {
            SENDCHAR(c, TNCECHO);
            NEXTTASK();
            if (((RSLOC() && READTNCOUTPUT(TNCECHO)) || connected()) && again) {
                interrupted = true;
                break;
            }
        }
        if (interrupted) continue;
        SENDCHAR('\r', TNCECHO);
        return;
    }
}

void CONOKSET() {
    const int cn = CN;
    if (cn == 0) return;
    // Taken before sending: a request another task makes while the command
    // goes out stays pending for the next turn instead of being cleared.
    const std::uint8_t request = CONYESNO[cn];
    CONYESNO[cn] = 0;
    if (request == 1) {
        TNCCOMMAND("CONOK ON");
    } else if (request == 2) {
        TNCCOMMAND("CONOK OFF");
    }
}

void COMMANDMODE() {
    const int cn = CN;
    if (cn == 0 || kind() == KIND_DIRECT_LINE) return;
    if (LINKON()) {
        // Repeated until the TNC answers.
        WAITTENTHS(20);
        bool answered = false;
        while (!answered && LIVECHANNEL() != nullptr) answered = escape_round();
    } else if (TRANSSENT[cn] && kind() != ALWAYSREADY) {
        if (!TNCPRESENT()) return;  // asked again when the port starts its TNC anew
        leave_transparent_without_link();
    }
    // Otherwise, with the link down, no byte is sent: a TNC that was
    // transparent while the link lasted is back in command mode.
    TNCMODE[cn] = true;
    TRANSSENT[cn] = false;
}

void TRANSMODE() {
    const int cn = CN;
    if (cn == 0 || kind() == KIND_DIRECT_LINE) return;
    SENDCHAR(CTRL_C, false);
    WAITTENTHS(10);
    // Up to and including the prompt "cmd:"; the first byte is taken unasked.
    // What comes before it is the TNC's own talk, among it the report of a
    // station that called meanwhile ("*** connect request: ..."), whose ':'
    // is no prompt: the rest of it would reach the session as the caller's.
    // Only the end of what it said matters to find the prompt, however long
    // the TNC talks; its start may hold the linked station's first lines.
    constexpr std::string_view PROMPT = "cmd:";
    std::string said;  // its last bytes, as long as the prompt
    std::string heard;
    PACER pace(BYTESPERTURN);
    do {
        const char c = READCHAR(false);
        said += c;
        if (said.size() > PROMPT.size()) said.erase(0, 1);
        if (heard.size() < HEARDMAX) heard += c;
        pace.step();
    } while (RSLOC() && said != PROMPT);
    // A caller who has hung up meanwhile leaves the TNC in command mode,
    // where it hears the next one; "T" now would make it transparent
    // without a link.
    if (!CARRIERON()) return;
    if (said == PROMPT) {
        std::string_view before = heard;
        if (before.ends_with(PROMPT)) before.remove_suffix(PROMPT.size());
        HELDINPUT[cn] = station_lines(before);
    }
    SENDCHAR('T', false);
    SENDCHAR('\r', false);
    TNCMODE[cn] = false;
    TRANSSENT[cn] = true;
}

void DROPTNCTALK() {
    if (CN == 0 || kind() == KIND_DIRECT_LINE) return;
    PACER pace(BYTESPERTURN);
    for (int quiet = 0, tenths = 0; quiet < QUIETTENTHS && tenths < MAXDROPTENTHS; ++tenths) {
        quiet = RSLOC() ? 0 : quiet + 1;
        while (RSLOC()) {
            READCHAR(TNCECHO);
            pace.step();
        }
        WAITTENTHS(1);
    }
}

void TNCCHECK(std::string_view text) {
    const int port = text.empty() ? -1 : text[0] - '0';
    if (port < 1 || port > 3) {
        SENDLINE(WHAT);
    } else if (!TNCCONNECTED[port]) {
        CRTOUTLN(TEXT(T::TNC_MISSING), RED);
    }
}

}  // namespace sola
