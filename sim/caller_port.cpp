// The caller port's dialogue and its line-end and encoding conversions.
#include "sim/caller_port.h"

#include <algorithm>

#include "sim/callsign.h"
#include "sim/utf8_terminal.h"

namespace sola::sim {

namespace {
// Far longer than any line a station sends (a TNC packet holds 256 bytes):
// the rest of a longer one is dropped.
constexpr std::size_t CALLER_LINE_MAX = 4096;
}  // namespace

// One caller's dialogue. It normally runs AskCall, AskTarget, Connecting, Connected, and a busy or
// failed call goes back to AskTarget on the same connection. Leaving is a hang-up whose link or
// connect attempt is still being ended; Gone needs only the connection closed before service()
// erases the session.
struct CallerPort::Session {
    enum class State { AskCall, AskTarget, Connecting, Connected, Leaving, Gone };

    explicit Session(int fd) : conn(fd) {}

    Connection conn;
    State state = State::AskCall;
    std::string input;      // bytes of a line not yet ended
    bool after_cr = false;  // the last byte was a CR: a LF or NUL after it is part of it
    // Kept from line() for the messages in event(), which takes no callsign from the event itself.
    std::string target;
    Utf8Terminal utf8;
    std::unique_ptr<Station> station;
};

CallerPort::CallerPort(Radio& radio, int port, bool utf8,
                       std::function<std::vector<std::string>()> tnc_calls)
    : radio_(radio), listener_(port), utf8_(utf8), tnc_calls_(std::move(tnc_calls)) {}

// Defined here because destroying the sessions needs the complete Session type.
CallerPort::~CallerPort() = default;

void CallerPort::accept_caller() {
    const int fd = listener_.accept_one();
    if (fd < 0) return;
    auto s = std::make_unique<Session>(fd);
    s->conn.write("tncsim caller port\r\nCallsign: ");
    sessions_.push_back(std::move(s));
}

// Reading pauses while either queue has reached CLIENT_BACKLOG_MAX, so a fast sender or a slow
// reader cannot make them grow without end. Before a callsign is accepted there is no Station, and
// its queue counts as 0.
std::vector<CallerPort::Watch> CallerPort::fds() const {
    std::vector<Watch> r;
    for (const auto& s : sessions_) {
        if (!s->conn.open()) continue;
        const std::size_t queued = s->station ? radio_.queued_from(s->station.get()) : 0;
        r.push_back({s->conn.fd(),
                     queued < CLIENT_BACKLOG_MAX && s->conn.queued() < CLIENT_BACKLOG_MAX,
                     s->conn.wants_write()});
    }
    return r;
}

// Entered after the callsign and again after a busy or failed call. The TNC list is fetched anew
// each time: with QA1AB and QA1ABC the caller sees "TNCs: QA1AB QA1ABC" and then the prompt.
void CallerPort::ask_target(Session& s) {
    std::string list;
    for (const std::string& c : tnc_calls_()) list += " " + c;
    s.state = Session::State::AskTarget;
    s.conn.write("TNCs:" + list + "\r\nConnect to: ");
}

// Closed sessions are passed over before the descriptor is compared, since the system may have
// given the same number to a newer caller.
void CallerPort::readable(int fd, Ms now) {
    for (auto& sp : sessions_) {
        Session& s = *sp;
        if (!s.conn.open() || s.conn.fd() != fd) continue;
        std::string raw;
        // Bytes that arrive together with the hang-up still go through the loop, so a last
        // complete line is acted on before the connection is closed.
        const bool alive = s.conn.read_some(raw);
        for (const char c : raw) {
            // CR, LF, CR LF and CR NUL all end one line.
            if ((c == '\n' || c == '\0') && s.after_cr) {
                s.after_cr = false;
                continue;
            }
            // With "QA1AB\r\n" the CR hands over "QA1AB" and sets the flag, and the LF is
            // swallowed and clears it; "\n\n" ends two lines. As the flag lives in the Session, a
            // CR and its LF may come in separate reads.
            s.after_cr = c == '\r';
            if (c == '\r' || c == '\n') {
                line(s, std::move(s.input), now);
                // A moved-from string has no specified content, so it is emptied before the next
                // line collects in it.
                s.input.clear();
            } else if (s.input.size() < CALLER_LINE_MAX) {
                s.input += c;
            }
        }
        if (!alive) {
            s.conn.close();
            // The caller hung up: an orderly disconnect, so the TNC reports
            // "*** DISCONNECTED" as for a station that sent a disconnect.
            if (s.station && (s.station->connected() || radio_.connecting(s.station.get()))) {
                // Set before disconnect(): should that raise Disconnected at once, event() sets
                // Gone, which a later assignment here would overwrite.
                s.state = Session::State::Leaving;
                s.station->disconnect(now);
            } else {
                s.state = Session::State::Gone;
            }
        }
        return;
    }
}

// Takes one line without its line end. A refused answer leaves the state alone, so the next line
// is tried as the answer to the same question.
void CallerPort::line(Session& s, std::string text, Ms now) {
    switch (s.state) {
        case Session::State::AskCall: {
            const auto call = normal_callsign(text);
            if (!call) {
                s.conn.write("Not a callsign.\r\nCallsign: ");
            } else if (radio_.find(*call) != nullptr) {
                s.conn.write("That callsign is on the air already.\r\nCallsign: ");
            } else {
                s.station = std::make_unique<Station>(radio_, *call);
                // The callback holds a reference to the Session, which stays valid when sessions_
                // grows because each Session is allocated on its own.
                s.station->on_event = [this, &s](Station::Event e, std::string_view d) {
                    event(s, e, d);
                };
                ask_target(s);
            }
            return;
        }
        case Session::State::AskTarget: {
            const std::vector<std::string> calls = tnc_calls_();
            // An empty or all-blank line picks the TNC when there is exactly one; with none or
            // several it goes to parse_target as typed.
            if (text.find_first_not_of(' ') == std::string::npos && calls.size() == 1)
                text = calls[0];
            ConnectTarget t;
            if (parse_target(text, t) != TargetError::None) {
                s.conn.write(
                    "Give a callsign, optionally with VIA and digipeaters.\r\nConnect to: ");
                return;
            }
            s.target = t.call;
            // Set before connect(), so that a result reported during the call is not overwritten
            // with Connecting.
            s.state = Session::State::Connecting;
            s.conn.write("Connecting to " + t.call + via_text(t.via) + " ...\r\n");
            s.station->connect(t.call, t.via, now);
            return;
        }
        case Session::State::Connected:
            if (utf8_) text = s.utf8.from_person(text);
            // readable() removed the line end, so one CR is put back whatever the caller's
            // terminal sent; an empty line goes out as a CR alone.
            s.station->send(text + "\r", now);
            return;
        default:
            return;  // typed while connecting or leaving: nobody to hear it
    }
}

void CallerPort::event(Session& s, Station::Event e, std::string_view) {
    switch (e) {
        case Station::Event::Connected:
            s.state = Session::State::Connected;
            s.conn.write("*** CONNECTED to " + s.target + "\r\n");
            return;
        case Station::Event::Busy:
            s.conn.write("*** " + s.target + " busy\r\n*** DISCONNECTED\r\n");
            ask_target(s);
            return;
        case Station::Event::Failed:
            s.conn.write("*** retry count exceeded\r\n*** DISCONNECTED\r\n");
            ask_target(s);
            return;
        case Station::Event::Disconnected:
            s.conn.write("\r\n*** DISCONNECTED\r\n");
            // The connection stays open here, so that service() can write out the goodbye before
            // closing it.
            s.state = Session::State::Gone;
            return;
        case Station::Event::Data: {
            // Takes all that is unread, then adds a LF after each CR for the caller's terminal:
            // "Hi\rBye\r" is shown as "Hi\r\nBye\r\n".
            std::string air = s.station->take(s.station->unread().size());
            if (utf8_) air = s.utf8.to_person(air);
            std::string shown;
            for (const char c : air) {
                shown += c;
                if (c == '\r') shown += '\n';
            }
            s.conn.write(shown);
            return;
        }
    }
}

void CallerPort::writable(int fd) {
    for (auto& s : sessions_) {
        if (s->conn.open() && s->conn.fd() == fd && !s->conn.flush()) s->conn.close();
    }
}

// The steps run in this order so that a Gone session whose last bytes go out now is closed and
// erased in the same pass.
void CallerPort::service() {
    for (auto& s : sessions_) {
        if (s->conn.open() && !s->conn.flush()) {
            s->conn.close();
            if (s->state != Session::State::Gone) s->state = Session::State::Leaving;
        }
        // Once the link has ended and the goodbye is written, the caller
        // is let go.
        if (s->state == Session::State::Gone && s->conn.open() && !s->conn.wants_write())
            s->conn.close();
        // After a hang-up the session outlives its connection while the link or the attempt lasts,
        // because erasing it would destroy the Station in the middle of its disconnect.
        if (s->state == Session::State::Leaving && !s->conn.open() && s->station &&
            !s->station->connected() && !radio_.connecting(s->station.get())) {
            s->state = Session::State::Gone;
        }
    }
    std::erase_if(sessions_, [](const auto& s) {
        return s->state == Session::State::Gone && !s->conn.open();
    });
}

}  // namespace sola::sim
