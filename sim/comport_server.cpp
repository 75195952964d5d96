// Telnet negotiation, COM-PORT-OPTION answers and modem-state notices for
// one simulated TNC.
#include "sim/comport_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace sola::sim {

namespace tn = platform::telnet;
namespace cpo = platform::telnet::cpo;

namespace {

// A peer that vanished without closing (a host switched off) would keep
// the port taken for good: TCP asks after it within a couple of minutes.
void keep_alive(int fd) {
    // With these numbers the first probe goes out after 60 s of silence and six more unanswered
    // tries 10 s apart end the connection: 60 + 6 * 10 = 120 s. The socket then reports an error,
    // and the next read or flush drops the client.
    const int on = 1, idle = 60, interval = 10, count = 6;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}
}  // namespace

ComPortServer::ComPortServer(Tnc& tnc, int port, bool utf8, bool replace_client)
    : tnc_(tnc), listener_(port), utf8_(utf8), replace_client_(replace_client) {}

// Two backlogs hold the client back: its own bytes still waiting in the TNC, and our answers and
// TNC output that it has not read. Without the second, a client that sends commands but reads
// nothing would make the output queue grow without end.
bool ComPortServer::wants_read() const {
    return client_ && tnc_.host_backlog() < CLIENT_BACKLOG_MAX &&
           client_->queued() < CLIENT_BACKLOG_MAX;
}

void ComPortServer::accept_client() {
    // The listening socket is non-blocking, so a negative result also covers a caller that gave up
    // before it was accepted.
    const int fd = listener_.accept_one();
    if (fd < 0) return;
    // A client that has hung up meanwhile no longer holds the port.
    if (client_ && client_->peer_gone()) drop_client();
    // Here a client that is still connected wins unless replacing is allowed. The refused socket
    // has no Connection to own it yet, so it must be closed by hand.
    if (client_ && !replace_client_) {
        std::cerr << program_invocation_short_name << ": " << tnc_.callsign() << ": refused a "
                  << "second client on port " << port() << " while one is connected\n";
        ::close(fd);
        return;
    }
    // The port's settings stay from one client to the next.
    keep_alive(fd);
    // Assigning the new Connection destroys the old one, which closes its socket; this is how a
    // replaced client is cut off.
    client_ = std::make_unique<Connection>(fd);
    // All that belongs to one telnet conversation starts afresh: a half-received command, the
    // agreed options, unsent answers, or a suspend from the former client must not reach the new
    // one. With notified_ false, pump sends the new client a full modem state first.
    decoder_ = tn::Decoder();
    options_ = tn::Options();
    wire_.clear();
    notified_ = false;
    suspended_ = false;
    person_ = Utf8Terminal();
    // The allow calls set which options the server will agree to, and the requests below put its
    // own offers into wire_. They must follow the reset of options_ and wire_, which would wipe
    // them.
    options_.allow_local(tn::OPT_BINARY);
    options_.allow_local(tn::OPT_SGA);
    options_.allow_local(tn::OPT_ECHO);
    options_.allow_remote(tn::OPT_BINARY);
    options_.allow_remote(tn::OPT_COMPORT);
    options_.request_local(tn::OPT_BINARY, wire_);
    options_.request_remote(tn::OPT_BINARY, wire_);
    options_.request_local(tn::OPT_SGA, wire_);
    options_.request_local(tn::OPT_ECHO, wire_);
    options_.request_remote(tn::OPT_COMPORT, wire_);
    send_wire();
}

void ComPortServer::drop_client() {
    client_.reset();
}

// Takes what the client sent, passes plain bytes to the TNC and acts on telnet commands, gathering
// the answers in wire_ to go out in one write at the end.
void ComPortServer::client_readable(Ms now) {
    if (!client_) return;
    std::string raw;
    const bool alive = client_->read_some(raw);
    // Outside binary mode telnet sends a bare CR as CR NUL, and the NUL must not reach the TNC. In
    // binary mode a NUL after CR is real data and has to stay.
    decoder_.set_strip_cr_nul(!options_.remote(tn::OPT_BINARY));
    tn::Bytes data;
    std::vector<tn::Event> events;
    decoder_.decode(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()), data,
                    events);
    // Data and events are handled in the order they came, so a BREAK or a
    // setting takes effect between the right bytes.
    std::size_t done = 0;
    // Gives the TNC the data bytes before offset `at` that it has not had yet; `done` marks how
    // far that is. With ten bytes and a BREAK at offset 4, bytes 0 to 3 go in, then the BREAK,
    // then bytes 4 to 9 by the last call after the loop.
    auto data_until = [&](std::size_t at) {
        if (at > done) {
            const std::string_view bytes(reinterpret_cast<const char*>(data.data()) + done,
                                         at - done);
            tnc_.host_input(utf8_ ? person_.from_person(bytes) : std::string(bytes), now);
            done = at;
        }
    };
    for (const tn::Event& e : events) {
        data_until(e.at);
        if (e.kind == tn::Event::Kind::Option) {
            options_.receive(e.verb, e.option, wire_);
        } else if (e.kind == tn::Event::Kind::Subneg && e.option == tn::OPT_COMPORT &&
                   !e.payload.empty()) {
            comport(e.payload[0], tn::Bytes(e.payload.begin() + 1, e.payload.end()), now);
        } else if (e.kind == tn::Event::Kind::Command && e.verb == 243) {  // Telnet BRK
            tnc_.host_break(now);
        }
    }
    data_until(data.size());
    // The check comes after the data is handled because read_some can return bytes together with
    // the news that the client hung up; a last command sent just before closing still reaches the
    // TNC.
    if (!alive) {
        drop_client();
        return;
    }
    send_wire();
}

// RFC 2217 numbers a server's answer 100 above the client's command, so SET-DATASIZE, 2, is
// answered as 102.
void ComPortServer::reply(std::uint8_t cmd, std::uint8_t v) {
    tn::encode_comport(static_cast<std::uint8_t>(cmd + cpo::SERVER_OFFSET), v, wire_);
}

void ComPortServer::comport(std::uint8_t cmd, const tn::Bytes& value, Ms now) {
    // An empty value counts as 0, which the range checks below reject, so for data size, parity
    // and stop size it works as a query: nothing changes and the current setting is returned.
    const std::uint8_t v = value.empty() ? 0 : value[0];
    switch (cmd) {
        case cpo::SIGNATURE:
            // An empty signature asks for ours. One with text is the client introducing itself and
            // gets no answer.
            if (value.empty()) {
                const std::string sig = "tncsim " + tnc_.callsign();
                tn::encode_comport(
                    cpo::SIGNATURE + cpo::SERVER_OFFSET,
                    std::span(reinterpret_cast<const std::uint8_t*>(sig.data()), sig.size()),
                    wire_);
            }
            break;
        case cpo::SET_BAUDRATE: {
            // A speed counts only as a full four-byte number other than 0; 0 is the protocol's
            // query. In either case the answer carries the speed now in effect, 9600 if no client
            // has set one.
            if (const std::uint32_t b = tn::baud_from_value(value); value.size() == 4 && b != 0) {
                settings_.baud = b;
            }
            const auto bv = tn::baud_value(settings_.baud);
            tn::encode_comport(cpo::SET_BAUDRATE + cpo::SERVER_OFFSET, bv, wire_);
            break;
        }
        case cpo::SET_DATASIZE:
            // A value out of range leaves the setting alone, and the answer shows the client what
            // it really has: asking for 9 data bits while 8 is set returns 8.
            if (v >= 5 && v <= 8) settings_.datasize = v;
            reply(cmd, settings_.datasize);
            break;
        case cpo::SET_PARITY:
            if (v >= 1 && v <= 5) settings_.parity = v;
            reply(cmd, settings_.parity);
            break;
        case cpo::SET_STOPSIZE:
            if (v >= 1 && v <= 3) settings_.stopsize = v;
            reply(cmd, settings_.stopsize);
            break;
        case cpo::SET_CONTROL:
            control(v, now);
            break;
        // A poll gets the current lines without change bits and leaves last_modem_ as it was, so
        // pump still reports a change that the poll happened to see first.
        case cpo::NOTIFY_MODEMSTATE:  // a client's poll
            reply(cpo::NOTIFY_MODEMSTATE,
                  static_cast<std::uint8_t>(modem_bits() & settings_.modem_mask));
            break;
        case cpo::FLOWCONTROL_SUSPEND:
            suspended_ = true;
            break;
        case cpo::FLOWCONTROL_RESUME:
            suspended_ = false;
            break;
        case cpo::SET_LINESTATE_MASK:
            settings_.line_mask = v;
            reply(cmd, v);
            break;
        case cpo::SET_MODEMSTATE_MASK:
            settings_.modem_mask = v;
            reply(cmd, v);
            break;
        case cpo::PURGE_DATA:
            // Nothing waits inside the simulator's serial line: what the
            // host sent is already with the TNC.
            reply(cmd, v);
            break;
        default:
            break;
    }
}

// Queries answer with the stored value and return at once; settings are stored and fall out of the
// switch to the shared reply, which echoes the value back as confirmation.
void ComPortServer::control(std::uint8_t v, Ms now) {
    Settings& s = settings_;
    switch (v) {
        case cpo::CONTROL_FLOW_QUERY:
            reply(cpo::SET_CONTROL, s.flow);
            return;
        case cpo::CONTROL_FLOW_NONE:
        case cpo::CONTROL_FLOW_XONXOFF:
        case cpo::CONTROL_FLOW_HARDWARE:
            s.flow = v;
            break;
        case cpo::CONTROL_BREAK_QUERY:
            reply(cpo::SET_CONTROL, s.brk);
            return;
        case cpo::CONTROL_BREAK_ON:
            s.brk = v;
            // The TNC gets its break when the condition starts. Turning it off is only recorded,
            // so one on and off pair is one break, however long it lasts.
            tnc_.host_break(now);
            break;
        case cpo::CONTROL_BREAK_OFF:
            s.brk = v;
            break;
        case cpo::CONTROL_DTR_QUERY:
            reply(cpo::SET_CONTROL, s.dtr);
            return;
        case cpo::CONTROL_DTR_ON:
        case cpo::CONTROL_DTR_OFF:
            s.dtr = v;
            break;
        case cpo::CONTROL_RTS_QUERY:
            reply(cpo::SET_CONTROL, s.rts);
            return;
        case cpo::CONTROL_RTS_ON:
        case cpo::CONTROL_RTS_OFF:
            s.rts = v;
            break;
        case cpo::CONTROL_INFLOW_QUERY:
            reply(cpo::SET_CONTROL, s.inflow);
            return;
        case cpo::CONTROL_INFLOW_NONE:
        case cpo::CONTROL_INFLOW_XONXOFF:
        case cpo::CONTROL_INFLOW_HARDWARE:
            s.inflow = v;
            break;
        default:
            if (v > 19) return;  // not a SET-CONTROL value: no answer
            break;
    }
    reply(cpo::SET_CONTROL, v);
}

std::uint8_t ComPortServer::modem_bits() {
    const Tnc::Lines l = tnc_.lines();
    return static_cast<std::uint8_t>((l.cd ? cpo::MODEM_CD : 0) | (l.dsr ? cpo::MODEM_DSR : 0) |
                                     (l.cts ? cpo::MODEM_CTS : 0));
}

// With hardware flow control a host that drops RTS is not ready to take
// bytes: the TNC keeps them until RTS is up again.
bool ComPortServer::output_held() const {
    return suspended_ ||
           (settings_.flow == cpo::CONTROL_FLOW_HARDWARE && settings_.rts == cpo::CONTROL_RTS_OFF);
}

void ComPortServer::pump(Ms now) {
    if (!client_) {
        tnc_.take_host_output(now);  // nobody on the line: the bytes are lost
        return;
    }
    // The lines first: a modem line changes at once, while the text that
    // tells of the same event follows at the line's speed.
    if (options_.remote(tn::OPT_COMPORT)) {
        const std::uint8_t cur = modem_bits();
        // The first notice gives the state alone: with no earlier state told to this client, there
        // is no change to mark.
        if (!notified_) {
            reply(cpo::NOTIFY_MODEMSTATE, static_cast<std::uint8_t>(cur & settings_.modem_mask));
            notified_ = true;
        } else if (cur != last_modem_) {
            // The upper bits hold the state and the lower ones mark what changed. With DSR and CTS
            // up (30h) and CD rising (80h), cur is B0h, changed is 80h, and the delta bit 08h
            // makes the value B8h.
            const std::uint8_t changed = cur ^ last_modem_;
            std::uint8_t value = cur;
            if (changed & cpo::MODEM_CD) value |= cpo::MODEM_DELTA_CD;
            if (changed & cpo::MODEM_DSR) value |= cpo::MODEM_DELTA_DSR;
            if (changed & cpo::MODEM_CTS) value |= cpo::MODEM_DELTA_CTS;
            if (value & settings_.modem_mask) {
                reply(cpo::NOTIFY_MODEMSTATE,
                      static_cast<std::uint8_t>(value & settings_.modem_mask));
            }
        }
        // Kept even when the mask hid the change, so that a later notice does not report it as
        // new.
        last_modem_ = cur;
    }
    // While output is held, the bytes are not taken from the TNC at all, so they wait there in
    // order. Modem notices and answers still go out below.
    if (!output_held()) {
        std::string out = tnc_.take_host_output(now);
        if (utf8_) out = person_.to_person(out);
        // The last argument is true until our side is in binary mode, because text mode needs the
        // CR NUL form on the wire.
        tn::encode_data(std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()),
                        wire_, !options_.local(tn::OPT_BINARY));
    }
    send_wire();
}

void ComPortServer::send_wire() {
    // Connection keeps its own queue, so wire_ can be emptied before the socket has taken
    // everything. A failed flush drops the client, so client_ may be null after this call and must
    // be tested before use.
    if (!client_ || wire_.empty()) return;
    client_->write(std::string_view(reinterpret_cast<const char*>(wire_.data()), wire_.size()));
    wire_.clear();
    if (!client_->flush()) drop_client();
}

void ComPortServer::client_writable() {
    if (client_ && !client_->flush()) drop_client();
}

}  // namespace sola::sim
