// The simulator's poll loop and the ownership of its parts.
#include "sim/simulator.h"

#include <poll.h>

#include <algorithm>

namespace sola::sim {

namespace {
// The longest control line taken (a SEND with a long escaped text fits).
constexpr std::size_t CONTROL_LINE_MAX = 4 << 20;
}  // namespace

Simulator::Simulator(const Options& options)
    : utf8_(options.utf8), replace_client_(options.replace_client) {
    radio_.retry_ms = options.retry_ms;
    for (const auto& [call, port] : options.tncs) add_tnc(call, port);
    if (options.caller_port >= 0) {
        // The list is built anew each time it is asked for, so TNCs added later through add_tnc
        // are in it too.
        callers_ = std::make_unique<CallerPort>(radio_, options.caller_port, utf8_, [this] {
            std::vector<std::string> calls;
            for (const auto& t : tncs_) calls.push_back(t->tnc->callsign());
            return calls;
        });
    }
    if (options.control_port >= 0) control_ = std::make_unique<Listener>(options.control_port);
}

Simulator::~Simulator() {
    // Callers and stations leave the air before the TNCs they talk to.
    callers_.reset();
    // radio_ is declared before everything that holds a reference to it, so it is destroyed last
    // and each part can still reach it while leaving.
    stations_.clear();
}

std::vector<std::string> Simulator::listening() const {
    std::vector<std::string> r;
    for (const auto& t : tncs_)
        r.push_back("tnc " + t->tnc->callsign() + " " + std::to_string(t->server->port()));
    if (callers_) r.push_back("caller " + std::to_string(callers_->port()));
    if (control_) r.push_back("control " + std::to_string(control_->port()));
    return r;
}

// Slots are held by unique_ptr, so the pointer stays good when tncs_ grows. Null when no TNC has
// the callsign.
Simulator::TncSlot* Simulator::tnc(const std::string& call) {
    for (auto& t : tncs_) {
        if (t->tnc->callsign() == call) return t.get();
    }
    return nullptr;
}

Simulator::TncSlot& Simulator::add_tnc(const std::string& call, int port) {
    auto slot = std::make_unique<TncSlot>();
    slot->tnc = std::make_unique<Tnc>(radio_, call, now_ms());
    slot->server = std::make_unique<ComPortServer>(*slot->tnc, port, false, replace_client_);
    tncs_.push_back(std::move(slot));
    return *tncs_.back();
}

// The radio finds any peer by callsign, TNCs and gateway stations among them; the cast turns
// those, and a callsign nobody has, into null.
Station* Simulator::station(const std::string& call) {
    return dynamic_cast<Station*>(radio_.find(call));
}

// A station already under this callsign is replaced: the new one is constructed first, then the
// old one is destroyed, and references to the old one end there.
Station& Simulator::add_station(const std::string& call) {
    auto& s = stations_[call];
    s = std::make_unique<Station>(radio_, call);
    return *s;
}

void Simulator::service(Ms now) {
    for (auto& t : tncs_) t->tnc->tick(now);
    radio_.tick(now);
    for (auto& t : tncs_) t->server->pump(now);
    if (callers_) callers_->service();
    gateway_.service(now);
    // Waits are checked after the parts have moved on and before the flush below, so an answer
    // given here can leave in the same turn.
    check_waits(now);
    for (auto& c : clients_) {
        if (c->conn.open() && !c->conn.flush()) c->conn.close();
        // A client that has sent its last command is kept until its deferred answer has been given
        // and the socket has taken every byte.
        if (c->ended && !c->waiting && !c->conn.wants_write()) c->conn.close();
    }
    std::erase_if(clients_, [](const auto& c) { return !c->conn.open(); });
}

Ms Simulator::deadline() const {
    Ms next = radio_.next_deadline();
    for (const auto& t : tncs_) next = std::min(next, t->tnc->next_deadline());
    return std::min(next, wait_deadline());
}

void Simulator::step(Ms max_wait) {
    Ms now = now_ms();
    service(now);

    struct Slot {
        enum Kind {
            TncListen,
            TncClient,
            CallerListen,
            Caller,
            Gateway,
            ControlListen,
            Control
        } kind;
        // A position in tncs_ or clients_ for those kinds, the descriptor itself for Caller and
        // Gateway; what[k] always describes fds[k].
        std::size_t index = 0;
    };
    std::vector<pollfd> fds;
    std::vector<Slot> what;
    auto add = [&](int fd, bool out, Slot s, bool in = true) {
        // poll reports a hang-up even when no event is asked for, so a descriptor wanted for
        // neither direction is left out; otherwise it could wake the loop again and again.
        if (fd < 0 || (!in && !out)) return;
        fds.push_back(pollfd{fd, static_cast<short>((in ? POLLIN : 0) | (out ? POLLOUT : 0)), 0});
        what.push_back(s);
    };
    for (std::size_t i = 0; i < tncs_.size(); ++i) {
        add(tncs_[i]->server->listen_fd(), false, {Slot::TncListen, i});
        add(tncs_[i]->server->client_fd(), tncs_[i]->server->wants_write(), {Slot::TncClient, i},
            tncs_[i]->server->wants_read());
    }
    if (callers_) {
        add(callers_->listen_fd(), false, {Slot::CallerListen, 0});
        for (const CallerPort::Watch& w : callers_->fds())
            add(w.fd, w.out, {Slot::Caller, static_cast<std::size_t>(w.fd)}, w.in);
    }
    for (const auto& [fd, out] : gateway_.fds())
        add(fd, out, {Slot::Gateway, static_cast<std::size_t>(fd)});
    if (control_) {
        add(control_->fd(), false, {Slot::ControlListen, 0});
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            const ControlClient& c = *clients_[i];
            add(c.conn.fd(), c.conn.wants_write(), {Slot::Control, i},
                !c.ended && c.input.size() < CONTROL_LINE_MAX &&
                    c.conn.queued() < CLIENT_BACKLOG_MAX);
        }
    }

    const Ms due = deadline();
    Ms timeout = max_wait;
    // An overdue deadline gives 0 and a distant one is cut to max_wait: with max_wait 100, a
    // deadline 40 ms ahead waits 40 and one 250 ms ahead waits 100. max_wait must not be negative.
    if (due != NEVER) timeout = std::clamp<Ms>(due - now, 0, max_wait);
    // Zero is a timeout and -1 a failure, such as a signal interrupting the wait; either way there
    // are no events to read, but deadlines may have come due.
    if (::poll(fds.data(), fds.size(), static_cast<int>(timeout)) <= 0) {
        service(now_ms());
        return;
    }
    now = now_ms();
    const std::size_t client_count = clients_.size();
    for (std::size_t k = 0; k < fds.size(); ++k) {
        const short ev = fds[k].revents;
        if (ev == 0) continue;
        const Slot s = what[k];
        // A hang-up or error counts as readable, because it is the read that finds out the peer
        // has gone.
        const bool in = (ev & (POLLIN | POLLHUP | POLLERR)) != 0;
        switch (s.kind) {
            case Slot::TncListen:
                tncs_[s.index]->server->accept_client();
                break;
            case Slot::TncClient:
                if (ev & POLLOUT) tncs_[s.index]->server->client_writable();
                if (in) tncs_[s.index]->server->client_readable(now);
                break;
            case Slot::CallerListen:
                callers_->accept_caller();
                break;
            case Slot::Caller:
                if (ev & POLLOUT) callers_->writable(fds[k].fd);
                if (in) callers_->readable(fds[k].fd, now);
                break;
            case Slot::Gateway:
                gateway_.ready(fds[k].fd, in, (ev & POLLOUT) != 0, now);
                break;
            case Slot::ControlListen:
                if (const int fd = control_->accept_one(); fd >= 0) {
                    clients_.push_back(std::make_unique<ControlClient>(fd, next_client_++));
                }
                break;
            case Slot::Control: {
                if (s.index >= client_count) break;
                ControlClient& c = *clients_[s.index];
                if (ev & POLLOUT && !c.conn.flush()) c.conn.close();
                // A client that half-closes after its last command still
                // gets every answer.
                if (in && !c.ended && !c.conn.read_some(c.input)) c.ended = true;
                take_lines(c, now);
                break;
            }
        }
    }
    // Closed control clients are erased in service(), not during the loop above, so the positions
    // stored in `what` hold until here.
    service(now_ms());
}

// One answer at a time: a deferred answer holds the lines after it until
// it has been given.
void Simulator::take_lines(ControlClient& c, Ms now) {
    // A line of 5000000 bytes gets its one ERR when about 4194304 have arrived. The buffer is
    // emptied, and what follows is dropped up to the newline, after which lines count again.
    if (c.input.size() >= CONTROL_LINE_MAX && c.input.find('\n') == std::string::npos) {
        if (!c.overlong)
            c.conn.write("ERR line longer than " + std::to_string(CONTROL_LINE_MAX) + " bytes\n");
        c.overlong = true;
        c.input.clear();
    }
    for (std::size_t nl; !c.waiting && !stop_ && (nl = c.input.find('\n')) != std::string::npos;) {
        std::string line = c.input.substr(0, nl);
        c.input.erase(0, nl + 1);
        if (c.overlong) {  // the end of a line already refused
            c.overlong = false;
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string a = control_line(c.id, line, now);
        if (a.empty()) {
            // The deferred answer must come after control_line has returned: an answer() from
            // inside it would clear the flag before it is set here, and the client would stay
            // held.
            c.waiting = true;
        } else {
            c.conn.write(a + "\n");
        }
    }
}

// Ids are counted up and not reused, so an answer for a client that has left reaches nobody else.
void Simulator::answer(int client, const std::string& text) {
    for (auto& c : clients_) {
        if (c->id != client) continue;
        c->conn.write(text + "\n");
        // Cleared before take_lines, which would otherwise stop at once. The held lines run before
        // this returns, and one of them may defer again.
        c->waiting = false;
        take_lines(*c, now_ms());
        return;
    }
}

}  // namespace sola::sim
