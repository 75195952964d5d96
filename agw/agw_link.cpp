// The link layer over AGW: the TNC's requests as frames, the modem's notices
// as link events, and the workarounds the header lists.
#include "agw/agw_link.h"

#include <algorithm>
#include <utility>

#include "agw/ax25.h"

namespace sola::agw {

namespace {

constexpr std::uint8_t PID_NONE = 0xF0;

bool contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;
}

}  // namespace

std::string AgwLink::mycall() const {
    return peer_ ? peer_->callsign() : std::string();
}

std::size_t AgwLink::packet_length() const {
    // The floor of 1 keeps flush() finite: with a packet length of 0 its loop would cut off empty
    // pieces for ever.
    return peer_ ? std::max<std::size_t>(1, peer_->packet_length()) : 256;
}

void AgwLink::out(char kind, const std::string& from, const std::string& to, std::string data,
                  std::uint8_t pid) {
    Frame f;
    f.port = radio_port_;
    f.kind = kind;
    f.pid = pid;
    f.from = from;
    f.to = to;
    f.data = std::move(data);
    if (on_frame) on_frame(true, f);
    output_.push_back(std::move(f));
}

std::vector<Frame> AgwLink::take_output() {
    return std::exchange(output_, {});
}

// --- the connection ---

void AgwLink::connection_up(Ms) {
    up_ = true;
    // A new connection knows none of our registrations. Were the old call kept here,
    // register_as_wanted() would find nothing to change and send no 'X'.
    registered_.clear();
    hidden_.clear();
    // Raw frames on (the request toggles them; a new connection has them off).
    out('k', {}, {});
    register_as_wanted();
}

void AgwLink::connection_lost(Ms now) {
    // With up_ false first, nothing the TNC does on hearing link_down() can register a call. The
    // queue is emptied so that no frame meant for the old connection goes out on the next.
    up_ = false;
    registered_.clear();
    hidden_.clear();
    output_.clear();
    if (link_ != State::Idle) end_link(sim::LinkEnd::Disconnected, now);
}

// Brings the modem's registration in line with what the TNC wants now, an empty string standing
// for none. Run on each tick, it sends frames only on a change: a new callsign gives 'x' for the
// old one and then 'X' for the new, a TNC that stops accepting gives just the 'x'.
void AgwLink::register_as_wanted() {
    if (!up_) return;
    const std::string want = peer_ && peer_->accepting() && !ending_ ? mycall() : std::string();
    if (want == registered_) return;
    if (!registered_.empty()) out('x', registered_, {});
    if (!want.empty()) out('X', want, {});
    registered_ = want;
}

void AgwLink::tick(Ms now) {
    if (fail_connect_) {
        fail_connect_ = false;
        link_ = State::Idle;
        if (peer_) peer_->link_down(sim::LinkEnd::RetryExceeded, now);
    }
    if (!up_) return;
    register_as_wanted();
    if (now >= gather_deadline()) flush(true, now);
    if (now >= burst_deadline()) flush(false, now);
    // After disconnect() the 'd' waits until nothing is unsent and the modem has confirmed every
    // frame. disconnect_sent_ keeps it from being repeated while the link stays in Closing until
    // the modem's notice.
    if (link_ == State::Closing && !disconnect_sent_ && unsent_.empty() && in_flight_.empty()) {
        out('d', mycall(), remote_);
        disconnect_sent_ = true;
    }
    if (counting() && now >= next_poll_) {
        poll_outstanding();
        next_poll_ = now + POLL_MS;
    }
}

Ms AgwLink::next_deadline() const {
    if (fail_connect_) return 0;
    if (!up_) return sim::NEVER;
    Ms next = std::min(gather_deadline(), burst_deadline());
    if (counting()) next = std::min(next, next_poll_);
    return next;
}

bool AgwLink::gathering_paused() const {
    return holding() || (peer_ && in_flight_.size() >= 2 * peer_->window());
}

Ms AgwLink::gather_deadline() const {
    if (link_ != State::Up || unsent_.empty() || !peer_ || gathering_paused()) return sim::NEVER;
    return gather_from_ + peer_->packet_timer().ms;
}

// Whole frames held for an idle modem, until a window of them is there.
Ms AgwLink::burst_deadline() const {
    // What is held runs from one whole packet to just below a window: with packets of 128 bytes
    // and a window of 4, 128 to 511 bytes wait and 512 go at once. Frames in flight mean the modem
    // is busy, and then nothing is held.
    if (link_ != State::Up || !peer_ || !in_flight_.empty() || unsent_.size() < packet_length() ||
        unsent_.size() >= peer_->window() * packet_length())
        return sim::NEVER;
    return burst_from_ + peer_->packet_timer().ms;
}

bool AgwLink::burst_held(Ms now) const {
    const Ms due = burst_deadline();
    // NEVER means there is no burst to hold. Without the first test it would read as a deadline
    // far ahead, and send() would keep back whole packets.
    return due != sim::NEVER && now < due;
}

void AgwLink::end_links(Ms now) {
    ending_ = true;
    if (link_ == State::Calling || link_ == State::Up || link_ == State::Closing) {
        if (!disconnect_sent_) out('d', mycall(), remote_);
        // hide() must run before end_link(), which clears remote_. The hidden entry keeps
        // has_links() true until the modem's own 'd' notice removes it, and Bridge::shut_down()
        // waits for that.
        hide(remote_);
        end_link(sim::LinkEnd::Disconnected, now);
    }
    if (!registered_.empty()) out('x', registered_, {});
    registered_.clear();
}

// --- what the TNC asks for ---

void AgwLink::detach(sim::Peer* p, Ms now) {
    // peer_ is cleared last, as drop() still needs it for our callsign. The TNC gets no
    // link_down() on this path.
    drop(p, now);
    if (up_ && !registered_.empty()) out('x', registered_, {});
    registered_.clear();
    peer_ = nullptr;
}

void AgwLink::connect(sim::Peer*, const std::string& to, std::vector<std::string> via, Ms) {
    if (link_ != State::Idle) return;
    link_ = State::Calling;
    remote_ = to;
    via_ = std::move(via);
    disconnect_sent_ = false;
    // Calling a station again makes its notices count once more. Left hidden, its answer would be
    // met with a 'd' in on_connected().
    hidden_.erase(to);
    if (!up_) {
        fail_connect_ = true;
        return;
    }
    // No call of ours may be taken while this one is being made.
    register_as_wanted();
    if (via_.empty()) {
        out('C', mycall(), to);
        return;
    }
    // One count byte, then ten bytes for each digipeater, its name cut to nine characters so that
    // a NUL always closes the field: two digipeaters make 21 bytes.
    std::string path(1, static_cast<char>(via_.size()));
    for (const std::string& d : via_) {
        std::string field = d.substr(0, 9);
        field.resize(10, '\0');
        path += field;
    }
    out('v', mycall(), to, path);
}

void AgwLink::send(sim::Peer*, std::string_view data, Ms now) {
    if (link_ != State::Up || data.empty()) return;
    // PACTIME AFTER counts from the last byte, EVERY from the first.
    if (unsent_.empty() || !peer_ || !peer_->packet_timer().every) gather_from_ = now;
    if (unsent_.empty()) burst_from_ = now;
    unsent_ += data;
    // With packets of 128 bytes, a window of 4 and an idle modem, 50 bytes stay here, as no packet
    // is whole; 200 are held as a burst; 512 go at once as four frames.
    if (!burst_held(now)) flush(false, now);
}

void AgwLink::push(sim::Peer*, Ms now) {
    if (link_ == State::Up) flush(true, now);
}

// Whole packets, or everything when `all`.
void AgwLink::flush(bool all, Ms now) {
    // With n = 128, 300 bytes leave as 128 and 128, and with `all` a last 44. Each size joins
    // in_flight_ and raises frames_sent_. One count query follows the whole batch, so its answer
    // covers every frame of it.
    const std::size_t n = packet_length();
    bool sent = false;
    while (unsent_.size() >= n || (all && !unsent_.empty())) {
        const std::size_t take = std::min(n, unsent_.size());
        out('D', mycall(), remote_, unsent_.substr(0, take), PID_NONE);
        unsent_.erase(0, take);
        in_flight_.push_back(take);
        ++frames_sent_;
        sent = true;
    }
    if (sent) {
        poll_outstanding();
        next_poll_ = now + POLL_MS;
    }
}

std::size_t AgwLink::backlog() const {
    std::size_t n = unsent_.size();
    for (const std::size_t f : in_flight_) n += f;
    return n;
}

// The count is asked for while frames are out, and a disconnect waits for it.
bool AgwLink::counting() const {
    return !in_flight_.empty() &&
           (link_ == State::Up || (link_ == State::Closing && !disconnect_sent_));
}

void AgwLink::poll_outstanding() {
    out('Y', mycall(), remote_);
    polls_.push_back(frames_sent_);
}

void AgwLink::disconnect(sim::Peer*, Ms now) {
    switch (link_) {
        case State::Idle:
            return;
        case State::Calling:
            if (up_) out('d', mycall(), remote_);
            hide(remote_);
            end_link(sim::LinkEnd::Disconnected, now);
            return;
        case State::Up: {
            const bool had_data = !unsent_.empty();
            flush(true, now);
            link_ = State::Closing;
            if (!had_data) next_poll_ = now;  // the last answer may be long ago
            return;
        }
        case State::Closing:
            // A second disconnect ends the link at once.
            if (!disconnect_sent_) out('d', mycall(), remote_);
            disconnect_sent_ = true;
            return;
    }
}

void AgwLink::drop(sim::Peer*, Ms) {
    if (link_ == State::Idle) return;
    // If a 'd' has gone already, its notice is still due, so the station is hidden in either case.
    // The TNC is not told, unlike in end_link().
    if (up_ && !disconnect_sent_) out('d', mycall(), remote_);
    hide(remote_);
    forget_link();
}

void AgwLink::unproto(sim::Peer* from, const std::string& to, const std::vector<std::string>& via,
                      std::string_view text, Ms) {
    if (!up_) return;
    out('K', from->callsign(), to,
        std::string(1, '\0') + ui_frame(from->callsign(), to, via, text));
}

std::size_t AgwLink::queued_from(const sim::Peer*) const {
    if (link_ != State::Up && link_ != State::Closing) return 0;
    return backlog();
}

std::size_t AgwLink::hold_at(const sim::Peer*) const {
    // With packets of 128 bytes this is 15 * 128 = 1920 bytes; resume_at() is one less, 1919.
    return HOLD_FRAMES * packet_length();
}

void AgwLink::parameter_set(sim::Peer*, const std::string& name) {
    static const std::set<std::string> THE_MODEMS = {"CHECK",    "DWAIT",    "FRACK",
                                                     "MAXFRAME", "PERSIST",  "RESPTIME",
                                                     "RETRY",    "SLOTTIME", "TXDELAY"};
    if (!THE_MODEMS.contains(name) || !named_.insert(name).second) return;
    if (on_notice)
        on_notice(name +
                  " is answered but not applied: Direwolf uses its own setting (its "
                  "configuration file)");
}

// --- what the modem tells ---

void AgwLink::hide(const std::string& remote) {
    if (!remote.empty()) hidden_.insert(remote);
}

void AgwLink::start_link(const std::string& remote, std::vector<std::string> via, Ms now) {
    link_ = State::Up;
    remote_ = remote;
    via_ = std::move(via);
    disconnect_sent_ = false;
    in_flight_.clear();
    frames_sent_ = 0;
    polls_.clear();
    next_poll_ = now + POLL_MS;
}

void AgwLink::forget_link() {
    link_ = State::Idle;
    unsent_.clear();
    in_flight_.clear();
    frames_sent_ = 0;
    polls_.clear();
    next_poll_ = sim::NEVER;
    remote_.clear();
    via_.clear();
}

void AgwLink::end_link(sim::LinkEnd why, Ms now) {
    // The link is Idle before the TNC is told, so that it may call connect() from within
    // link_down(). In the other order that call would be ignored.
    forget_link();
    if (peer_) peer_->link_down(why, now);
}

void AgwLink::receive(const Frame& f, Ms now) {
    if (on_frame) on_frame(false, f);
    if (f.port != radio_port_ && f.kind != 'R' && f.kind != 'X' && f.kind != 'G') return;
    switch (f.kind) {
        case 'C':
            on_connected(f.from, now);
            break;
        case 'd':
            on_disconnected(f.from, contains(f.data, "RETRYOUT"), now);
            break;
        case 'D':
            if ((link_ == State::Up || link_ == State::Closing) && f.from == remote_ && peer_)
                peer_->receive(f.data, now);
            break;
        case 'Y':
            if (f.to == remote_) on_outstanding(f.data, now);
            break;
        case 'K':
            on_raw(f.data, now);
            break;
        default:
            break;
    }
}

void AgwLink::on_connected(const std::string& remote, Ms now) {
    if (hidden_.contains(remote)) {
        out('d', mycall(), remote);
        return;
    }
    if (link_ == State::Calling && remote == remote_) {
        start_link(remote_, via_, now);
        if (peer_) peer_->link_up(remote_, via_, now);
        return;
    }
    if (link_ != State::Idle && remote == remote_) return;  // told twice
    // A caller the modem took by itself. The TNC answers as it would have;
    // one it refuses (and reports) is sent away again.
    if (!peer_ || ending_ || peer_->answer(remote) != sim::Peer::Answer::Accept ||
        link_ != State::Idle) {
        out('d', mycall(), remote);
        hide(remote);
        return;
    }
    const auto heard = heard_paths_.find(remote);
    std::vector<std::string> via;
    // A request that came by A and then B is answered by B and then A. A caller whose request was
    // not heard gets an empty path.
    if (heard != heard_paths_.end()) via.assign(heard->second.rbegin(), heard->second.rend());
    start_link(remote, std::move(via), now);
    // The link is already Up when the TNC hears of it, so what it sends from within link_up() is
    // taken.
    peer_->link_up(remote_, via_, now);
}

void AgwLink::on_disconnected(const std::string& remote, bool retries_out, Ms now) {
    if (hidden_.erase(remote) > 0 || remote != remote_) return;
    if (link_ == State::Calling) {
        // A DM while connecting: the station is busy.
        end_link(retries_out ? sim::LinkEnd::RetryExceeded : sim::LinkEnd::Busy, now);
    } else if (link_ == State::Up || link_ == State::Closing) {
        end_link(retries_out ? sim::LinkEnd::RetryExceeded : sim::LinkEnd::Disconnected, now);
    }
}

// The modem takes requests in order: an answer counts the frames sent
// before its question, so those of them it no longer holds are confirmed.
void AgwLink::on_outstanding(const std::string& data, Ms now) {
    if (data.size() < 4 || polls_.empty()) return;
    const long asked_after = polls_.front();
    polls_.pop_front();
    long held = 0;
    // Built from the top byte down: 03 00 00 00 gives 3. The cast keeps bytes from 80h up from
    // turning negative.
    for (int i = 3; i >= 0; --i) held = (held << 8) | static_cast<std::uint8_t>(data[i]);
    const bool was_paused = gathering_paused();
    const long confirmed = asked_after - held;
    // Example: 12 frames sent and 8 in flight, so 4 are confirmed. An answer of 3 to a question
    // asked after frame 10 confirms 10 - 3 = 7: the three oldest go and 5 stay. An answer that
    // confirms less than is known already removes nothing.
    while (!in_flight_.empty() && frames_sent_ - static_cast<long>(in_flight_.size()) < confirmed)
        in_flight_.pop_front();
    // The pause is over: a part-filled packet has a new gathering time.
    if (was_paused && !gathering_paused()) gather_from_ = now;
}

void AgwLink::on_raw(const std::string& data, Ms) {
    if (data.size() < 2 || !peer_) return;
    const auto frame = parse_frame(std::string_view(data).substr(1));
    if (!frame || !is_connect_request(*frame) || frame->dest != mycall() || !frame->all_repeated)
        return;
    // Kept before the tests below, because on_connected() needs the path for callers that the
    // modem takes on a registered call.
    heard_paths_[frame->src] = frame->via;
    // A registered call is answered by the modem; a station we are linked
    // with is the modem's business too.
    if (!registered_.empty() || (link_ != State::Idle && frame->src == remote_)) return;
    if (peer_->answer(frame->src) == sim::Peer::Answer::Busy)
        out('K', mycall(), frame->src, std::string(1, '\0') + refusal_for(*frame));
}

}  // namespace sola::agw
