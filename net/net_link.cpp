// The callers at the listening port and the link of one TNC on TCP.
#include "net/net_link.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "sim/callsign.h"

namespace sola::net {

namespace {

constexpr std::string_view BUSY = "*** busy, try later\r";
constexpr std::string_view BLOCKED = "*** too many failed logins, try later\r\n";

// A hash to check unknown callsigns against, so that they cost the same
// time as known ones. Made on the worker thread, once.
const std::string& stand_in_hash() {
    static const std::string h = hash_password("no such user");
    return h;
}

// The writes go through a volatile pointer so that the optimiser keeps them; a plain fill just
// before clear() could be dropped as dead, leaving the password in memory.
void wipe(std::string& s) {
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

// Where `needle` ends in `hay`, letters compared in either case.
std::size_t find_text(const std::string& hay, const std::string& needle) {
    const auto it =
        std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
            // tolower takes an int in the range of unsigned char, so a byte above 127 must be cast
            // first where char is signed.
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    // The result is the index just past the match, so a caller can erase everything up to it.
    // "login:" in "\r\nLogin: " starts at 2 and gives 8. An empty needle gives 0.
    return it == hay.end() ? std::string::npos
                           : static_cast<std::size_t>(it - hay.begin()) + needle.size();
}

}  // namespace

// One connection from accept until it is refused, lost or turned into the link. Entries are only
// marked Gone while handlers run; forget_closed frees them in tick, so the references and pointers
// held by handlers stay valid until then.
struct NetLink::Caller {
    long id = 0;
    std::string address;
    Ms arrived = 0;
    std::unique_ptr<TextStream> stream;
    LoginDialogue login;
    // The usual path is Waiting, Login, Checking, then Gone with the stream moved to the link.
    // Queued comes in when the guard allows no check yet. A failure goes to Holding and from there
    // back to Login or on to Closing.
    enum class Phase {
        Waiting,
        Login,
        Queued,
        Checking,
        Holding,
        Closing,
        Gone
    } phase = Phase::Waiting;
    // It pairs each login_started with exactly one login_ended, whichever way the caller leaves.
    bool at_login = false;  // counted in the guard's logins in progress
    Ms checked_from = 0;    // when the password line came
    Ms answer_at = sim::NEVER;
    Ms close_by = sim::NEVER;
    bool blocked = false;  // this connection's failure blocked its address

    Caller(int fd, std::string from, Ms now)
        : address(std::move(from)),
          arrived(now),
          stream(std::make_unique<TextStream>(fd, TextStream::Kind::Unknown)) {}
};

// The one link of the TNC, in either direction. A caller's link starts in Up; a call out runs
// Resolving, Connecting, Script, Up. Closing is entered only when a disconnect finds text still
// unsent.
struct NetLink::Link {
    enum class State { Resolving, Connecting, Script, Up, Closing } state = State::Up;
    // Null while the host name is being looked up, so code that may run in Resolving has to test
    // it.
    std::unique_ptr<TextStream> stream;
    std::string remote;
    std::vector<std::string> via;
    std::string where;  // the far end's address, for the log
    // Tells the lookup of this call from that of an earlier one that was dropped.
    long attempt = 0;
    // Points into the shared partner table, which therefore has to stay unchanged while the call
    // is being set up.
    const Partner* partner = nullptr;  // when we called
    std::size_t step = 0;
    std::string seen;  // the partner's text while the script waits
    // Limits the whole call out or the closing; NEVER while the link is up.
    Ms deadline = sim::NEVER;
};

NetLink::NetLink(Shared shared, const std::string& address, int port) : shared_(std::move(shared)) {
    if (port >= 0) listener_ = std::make_unique<sim::Listener>(address, port);
}

NetLink::~NetLink() {
    // The guard is shared with other links, so places still held at the login must be given back.
    for (auto& c : callers_) close_caller(*c);
}

void NetLink::say(const std::string& line) const {
    if (shared_.log) shared_.log(line);
}

// --- callers at the login ---

void NetLink::accept_callers(Ms now) {
    // Takes every connection that is pending, until accept_one has no more to give. The guard is
    // asked first, so a blocked address gets its message and uses no entry.
    for (;;) {
        std::string from;
        const int fd = listener_->accept_one(&from);
        if (fd < 0) return;
        if (shared_.guard.blocked(from, now)) {
            // The result is ignored because the connection is closed next in either case.
            // MSG_NOSIGNAL keeps a peer that has already gone from raising SIGPIPE.
            [[maybe_unused]] const auto n =
                ::send(fd, BLOCKED.data(), BLOCKED.size(), MSG_NOSIGNAL);
            ::close(fd);
            say("refused " + from + ": blocked after failed logins");
            continue;
        }
        if (callers_.size() >= MAX_CALLERS) {
            ::close(fd);
            say("refused " + from + ": too many connections at the login");
            continue;
        }
        auto c = std::make_unique<Caller>(fd, from, now);
        c->id = next_id_++;
        // New callers start in Waiting and go to the back, so tick hands out login places in order
        // of arrival.
        callers_.push_back(std::move(c));
    }
}

void NetLink::start_login(Caller& c) {
    c.phase = Caller::Phase::Login;
    c.at_login = true;
    shared_.guard.login_started();
    c.stream->write(c.login.start());
}

// The login's answer, with the caller's typing hidden while it is at the
// password.
void NetLink::answer(Caller& c, const std::string& text) {
    // The arguments are evaluated before this body runs, so the state seen here is the one after
    // feed() or checked(): typing is hidden from the password prompt on and shown again once the
    // dialogue leaves that state.
    c.stream->hide_typing(c.login.state() == LoginDialogue::State::Password);
    c.stream->write(text);
}

// Marks the entry and frees its login place, but destroys nothing. A second call does no harm,
// since at_login is false by then.
void NetLink::close_caller(Caller& c) {
    if (c.at_login) shared_.guard.login_ended();
    c.at_login = false;
    c.phase = Caller::Phase::Gone;
}

// The connection ends once what it was told has gone out.
void NetLink::close_after_flush(Caller& c, Ms now) {
    // The login place is freed now rather than when the text is out, so a slow reader does not
    // keep others waiting for it.
    if (c.at_login) shared_.guard.login_ended();
    c.at_login = false;
    c.phase = Caller::Phase::Closing;
    c.close_by = now + CLOSE_TIME_MS;
    // With nothing left to write, or a failed write, there is no POLLOUT to wait for and the
    // caller is closed here.
    if (!c.stream->flush() || !c.stream->wants_write()) close_caller(c);
}

void NetLink::forget_closed() {
    callers_.remove_if([](const auto& c) { return c->phase == Caller::Phase::Gone; });
}

void NetLink::caller_ready(Caller& c, short revents, Ms now) {
    if (revents & POLLOUT) {
        if (!c.stream->flush()) {
            close_caller(c);
            return;
        }
        if (c.phase == Caller::Phase::Closing && !c.stream->wants_write()) {
            close_caller(c);
            return;
        }
    }
    // Hang-ups and errors also go to read(), which reports the end of the connection after any
    // last text. A closing caller is not listened to any more.
    if (!(revents & (POLLIN | POLLHUP | POLLERR)) || c.phase == Caller::Phase::Closing) return;
    std::string text;
    const bool alive = c.stream->read(text);
    if (!text.empty()) {
        answer(c, c.login.feed(text));
        // The phase test lets only one check start per password line: text that arrives while a
        // check is queued, running or held also finds the dialogue in Checking.
        if (c.login.state() == LoginDialogue::State::Checking && c.phase == Caller::Phase::Login)
            check_password(c, now);
        if (c.login.state() == LoginDialogue::State::Closed) {
            say("failed login from " + c.address + ": a line too long");
            count_failure(c.address, now, c.address + " " + c.login.call());
            close_after_flush(c, now);
        }
    }
    // The steps above may already have closed the caller; one in Closing is dropped without being
    // logged as abandoned.
    if (!alive && c.phase != Caller::Phase::Gone) {
        if (c.phase != Caller::Phase::Closing)
            say("login abandoned by " + c.address +
                (c.login.call().empty() ? "" : " " + c.login.call()));
        close_caller(c);
    }
}

void NetLink::check_password(Caller& c, Ms now) {
    // The failure delay counts from here, so time spent in Queued is part of it.
    c.checked_from = now;
    start_check(c, now);
}

// The check of a password line, when the address may have one now.
void NetLink::start_check(Caller& c, Ms now) {
    // Set before anything else because checked() ignores a caller in any other phase, and the
    // blocked branch calls it directly.
    c.phase = Caller::Phase::Checking;
    if (shared_.guard.blocked(c.address, now)) {
        // Blocked by another connection meanwhile: nothing is tried.
        std::string unused = c.login.take_password();
        wipe(unused);
        checked(c.id, false, true, now);
        return;
    }
    if (!shared_.guard.may_check(c.address, now)) {
        c.phase = Caller::Phase::Queued;  // tried again at each tick
        return;
    }
    // From here check_ended must follow; the second function below calls it first, whatever became
    // of the caller.
    shared_.guard.check_started(c.address);
    std::optional<std::string> hash;
    if (shared_.users) hash = shared_.users->hash_of(c.login.call());
    auto password = std::make_shared<std::string>(c.login.take_password());
    // Shared by the two functions posted below: the first writes the result, the second reads it.
    auto good = std::make_shared<bool>(false);
    // The slow hash runs in the first function, which touches only what it captured. The second
    // takes the caller's id and copies of its address and callsign, because the entry may be gone
    // by the time it runs.
    shared_.worker.post(
        [password, good, hash = hash.value_or(std::string())]() {
            const bool match = password_matches(hash.empty() ? stand_in_hash() : hash, *password);
            *good = match && !hash.empty();
            wipe(*password);
        },
        [this, id = c.id, good, known = hash.has_value(), who = c.address + " " + c.login.call(),
         address = c.address] {
            const Ms at = sim::now_ms();
            shared_.guard.check_ended(address);
            // A failure counts even when the caller hangs up before its
            // answer, or hanging up early would make guessing free.
            bool blocks = false;
            if (!*good) {
                say("failed login from " + who +
                    (known ? ": wrong password" : ": unknown callsign"));
                blocks = count_failure(address, at, who);
            }
            checked(id, *good, blocks, at);
        });
}

bool NetLink::count_failure(const std::string& address, Ms now, const std::string& who) {
    // The guard does the counting; the result is true when this failure blocks the address.
    const bool blocks = shared_.guard.failed(address, now);
    if (blocks)
        say("blocked " + address + " for 10 minutes after 10 failed logins, the last " + who);
    return blocks;
}

void NetLink::checked(long id, bool good, bool blocks, Ms now) {
    // The caller is looked up by id since it may have hung up or timed out during the check. Ids
    // are handed out upwards and not reused, so a late result cannot reach a newer connection.
    const auto it =
        std::find_if(callers_.begin(), callers_.end(), [id](const auto& c) { return c->id == id; });
    if (it == callers_.end() || (*it)->phase != Caller::Phase::Checking) return;
    Caller& c = **it;
    // A connection from an address that another one got blocked meanwhile
    // is refused even with the right password: the block holds at once.
    const bool blocked = blocks || shared_.guard.blocked(c.address, now);
    if (good && !blocked) {
        take_call(c, now);
        return;
    }
    c.blocked = blocked;
    c.phase = Caller::Phase::Holding;
    // With a delay of 2000 ms, a line that came at 5000 and was checked by 5300 is answered at
    // 7000, so the answer does not show how long the check took. If the check ended later than
    // 7000, the next tick answers.
    c.answer_at = c.checked_from + FAILURE_DELAY_MS;
}

// A failed login's answer, once its delay is over.
void NetLink::refuse(Caller& c, Ms now) {
    // Cleared so that next_deadline() does not keep returning a time that has passed.
    c.answer_at = sim::NEVER;
    answer(c, c.login.checked(false, !c.blocked));
    if (c.login.state() == LoginDialogue::State::Closed) {
        close_after_flush(c, now);
        return;
    }
    c.phase = Caller::Phase::Login;
    if (c.login.state() == LoginDialogue::State::Checking) check_password(c, now);  // typed ahead
}

void NetLink::take_call(Caller& c, Ms now) {
    // The callsign is put in its normal form for the TNC and the log; if that fails, it is used as
    // typed.
    const std::string call = sim::normal_callsign(c.login.call()).value_or(c.login.call());
    answer(c, c.login.checked(true));
    // The TNC hears the request even when the link layer is busy, so that
    // it tells the BBS of it as it would of a connect request on the air.
    const bool accepted = peer_ && peer_->answer(call) == sim::Peer::Answer::Accept;
    if (link_ || !accepted) {
        say("login " + call + " from " + c.address + ": busy");
        c.stream->write(BUSY);
        close_after_flush(c, now);
        return;
    }
    say("login " + call + " from " + c.address);
    c.stream->settle();
    // The link must be complete before the peer hears of it, since send() and disconnect() act on
    // link_ and the peer may call them from within link_up().
    link_ = std::make_unique<Link>();
    link_->state = Link::State::Up;
    link_->remote = call;
    link_->where = c.address;
    // The connection moves to the link; the caller's entry goes.
    link_->stream = std::move(c.stream);
    // Text typed after the password belongs to the session. It is handed over only after
    // link_up(), so the TNC sees the connection before its data, and peer_ is tested again because
    // that call may have detached it.
    const std::string ahead = c.login.take_ahead();
    close_caller(c);
    peer_->link_up(call, {}, now);
    if (!ahead.empty() && peer_) peer_->receive(ahead, now);
}

// --- calling out ---

void NetLink::connect(sim::Peer*, const std::string& to, std::vector<std::string> via, Ms now) {
    if (link_) return;
    const Partner* p = shared_.partners ? shared_.partners->find(to) : nullptr;
    if (!p) {
        say("no partner " + to + " in the partner table");
        // The peer is not told from within its own request. tick() passes this on, and
        // next_deadline() returns 0 until it has.
        failed_call_ = sim::LinkEnd::RetryExceeded;
        return;
    }
    link_ = std::make_unique<Link>();
    link_->remote = to;
    link_->via = std::move(via);
    dial(*p, now);
}

// Starts the call for the link that connect() has just made. The name lookup can block for long,
// so it goes to the worker, and resolved() carries on with its result.
void NetLink::dial(const Partner& p, Ms now) {
    Link& l = *link_;
    l.state = Link::State::Resolving;
    l.partner = &p;
    l.attempt = next_id_++;
    // One deadline covers lookup, connection and script; it is not renewed between them.
    l.deadline = now + DIAL_TIME_MS;
    l.where = p.host + ":" + std::to_string(p.port);
    say("calling " + p.call + " at " + l.where);
    using Where = std::optional<std::pair<sockaddr_storage, socklen_t>>;
    auto found = std::make_shared<Where>();
    shared_.worker.post(
        [found, host = p.host, port = std::to_string(p.port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) == 0 && list) {
                sockaddr_storage a{};
                // Only the first address of the list is kept and tried. It is copied because
                // freeaddrinfo releases the list before the result is used.
                std::memcpy(&a, list->ai_addr, list->ai_addrlen);
                *found = std::make_pair(a, list->ai_addrlen);
            }
            if (list) freeaddrinfo(list);
        },
        [this, attempt = l.attempt, found] { resolved(attempt, *found, sim::now_ms()); });
}

void NetLink::resolved(long attempt, std::optional<std::pair<sockaddr_storage, socklen_t>> where,
                       Ms now) {
    // A result for a link that has since gone or been replaced is dropped. If attempt 7 was
    // abandoned and attempt 9 is running, the answer for 7 must not connect it.
    if (!link_ || link_->attempt != attempt || link_->state != Link::State::Resolving) return;
    if (!where) {
        say("call to " + link_->remote + ": cannot find " + link_->where);
        end_link(sim::LinkEnd::RetryExceeded, now);
        return;
    }
    // Non-blocking, so connect() returns at once and the poll loop is not held up while the far
    // end answers.
    const int fd = ::socket(where->first.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        end_link(sim::LinkEnd::RetryExceeded, now);
        return;
    }
    const int one = 1;
    // Sends short writes at once instead of letting TCP gather them.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const auto kind = link_->partner->telnet ? TextStream::Kind::Telnet : TextStream::Kind::Raw;
    link_->stream = std::make_unique<TextStream>(fd, kind);
    link_->state = Link::State::Connecting;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where->first), where->second) == 0) {
        link_->state = Link::State::Script;
        run_script(now);
        return;
    }
    // EINPROGRESS is the normal case: the socket turns writable when the attempt is over, and
    // link_ready() takes it from there.
    if (errno != EINPROGRESS) {
        // Read before say(), which may change errno.
        const bool refused = errno == ECONNREFUSED;
        say("call to " + link_->remote + " at " + link_->where +
            (refused ? ": refused" : ": failed"));
        end_link(refused ? sim::LinkEnd::Busy : sim::LinkEnd::RetryExceeded, now);
    }
}

// Runs the steps as far as the text received allows and returns at an expect that is not met;
// l.step keeps the place for the next call. For expect "login:", send "x\r", the text "Hi login: "
// meets step 0, step 1 is written in the same call, and link_up() follows. A partner without steps
// is up at once.
void NetLink::run_script(Ms now) {
    Link& l = *link_;
    const auto& steps = l.partner->steps;
    while (l.step < steps.size()) {
        const ScriptStep& s = steps[l.step];
        if (s.kind == ScriptStep::Kind::Send) {
            l.stream->write(s.text);
            ++l.step;
            continue;
        }
        const std::size_t end = find_text(l.seen, s.text);
        if (end == std::string::npos) return;
        // What matched is removed, so the next expect cannot be met by the same text again.
        l.seen.erase(0, end);
        ++l.step;
    }
    link_up(now);
}

void NetLink::link_up(Ms now) {
    Link& l = *link_;
    l.state = Link::State::Up;
    l.deadline = sim::NEVER;
    say("connected to " + l.remote + " at " + l.where);
    // Text after the last match is the start of the session and goes to the TNC. It is moved out
    // first because the peer may end the link inside link_up(), after which l is no longer valid.
    const std::string rest = std::exchange(l.seen, {});
    if (peer_) peer_->link_up(l.remote, l.via, now);
    if (!rest.empty() && peer_ && link_) peer_->receive(rest, now);
}

void NetLink::close_link() {
    link_.reset();
}

void NetLink::end_link(sim::LinkEnd why, Ms now) {
    // The link goes first, so the peer finds it free inside link_down() and may call again from
    // there. A reference to the old link must not be used after this.
    close_link();
    if (peer_) peer_->link_down(why, now);
}

void NetLink::link_ready(short revents, Ms now) {
    Link& l = *link_;
    if (l.state == Link::State::Connecting) {
        int err = 0;
        socklen_t len = sizeof err;
        // A writable socket only says that the attempt is over; SO_ERROR tells how it went.
        getsockopt(l.stream->fd(), SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0 && !(revents & (POLLERR | POLLHUP))) {
            l.state = Link::State::Script;
            run_script(now);
            return;
        }
        // A hang-up without an error code is taken as a refusal, so the TNC reports busy.
        if (err == 0) err = ECONNREFUSED;
        const bool refused = err == ECONNREFUSED;
        say("call to " + l.remote + " at " + l.where + (refused ? ": refused" : ": failed"));
        end_link(refused ? sim::LinkEnd::Busy : sim::LinkEnd::RetryExceeded, now);
        return;
    }
    if ((revents & POLLOUT) && !l.stream->flush()) {
        say("link with " + l.remote + " lost");
        // A loss during the script is a call that failed, while one after it ends a link the TNC
        // already had.
        end_link(l.state == Link::State::Script ? sim::LinkEnd::RetryExceeded
                                                : sim::LinkEnd::Disconnected,
                 now);
        return;
    }
    if (l.state == Link::State::Closing && !l.stream->wants_write()) {
        say("link with " + l.remote + " ended");
        end_link(sim::LinkEnd::Disconnected, now);
        return;
    }
    if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;
    std::string text;
    const bool alive = l.stream->read(text);
    if (l.state == Link::State::Script) {
        l.seen += text;
        // Keeps the newest text: 1000 bytes held and 100 more make 1100, so the oldest 76 go and
        // 1024 stay.
        if (l.seen.size() > MAX_SEEN) l.seen.erase(0, l.seen.size() - MAX_SEEN);
        // The script goes on only while the partner is connected; text that came with a hang-up is
        // not matched.
        if (alive) {
            run_script(now);
            return;
        }
        say("call to " + l.remote + ": the partner hung up during the login script");
        end_link(sim::LinkEnd::RetryExceeded, now);
        return;
    }
    if (!text.empty() && peer_) peer_->receive(text, now);
    // The peer may have ended the link while taking the text, so link_ is tested again before it
    // is used.
    if (!alive && link_) {
        say("link with " + link_->remote + " ended by the far end");
        end_link(sim::LinkEnd::Disconnected, now);
    }
}

// --- the TNC's requests ---

void NetLink::send(sim::Peer*, std::string_view data, Ms now) {
    // Text sent during a call out or after a disconnect request is dropped.
    if (!link_ || link_->state != Link::State::Up || data.empty()) return;
    link_->stream->write(data);
    if (link_->stream->queued() > MAX_UNSENT) {
        say("link with " + link_->remote + " ended: the far end does not read");
        end_link(sim::LinkEnd::Disconnected, now);
    }
}

void NetLink::disconnect(sim::Peer*, Ms now) {
    if (!link_) return;
    // Unsent text keeps the link alive in Closing until it is written or the deadline passes; the
    // peer hears link_down() only then.
    if (link_->state == Link::State::Up && link_->stream->wants_write()) {
        link_->state = Link::State::Closing;
        link_->deadline = now + CLOSE_TIME_MS;
        return;
    }
    // Nothing left to send, a second request, or one while calling: at once.
    say("link with " + link_->remote + " ended");
    end_link(sim::LinkEnd::Disconnected, now);
}

void NetLink::drop(sim::Peer*, Ms) {
    // Unlike disconnect(), this tells the peer nothing and discards unsent text, along with a
    // failure still to be reported.
    failed_call_.reset();
    close_link();
}

void NetLink::detach(sim::Peer* p, Ms now) {
    drop(p, now);
    peer_ = nullptr;
}

bool NetLink::disconnecting(const sim::Peer*) const {
    return link_ && link_->state == Link::State::Closing;
}

std::size_t NetLink::queued_from(const sim::Peer*) const {
    return link_ && link_->stream ? link_->stream->queued() : 0;
}

// --- the poll loop ---

void NetLink::watch(std::vector<pollfd>& fds, std::vector<Ready>& ready, bool host_keeps_up) {
    // Each descriptor is added together with its handler, so the two vectors stay in step by
    // index.
    if (listener_) {
        fds.push_back(pollfd{listener_->fd(), POLLIN, 0});
        ready.emplace_back([this](short, Ms now) { accept_callers(now); });
    }
    for (auto& c : callers_) {
        // Callers waiting for a place at the login are not read: what they
        // send stays with the kernel.
        if (c->phase == Caller::Phase::Waiting || c->phase == Caller::Phase::Gone) continue;
        short ev = c->stream->wants_write() ? POLLOUT : 0;
        if (c->phase != Caller::Phase::Closing) ev |= POLLIN;
        fds.push_back(pollfd{c->stream->fd(), ev, 0});
        // The raw pointer holds good until forget_closed() runs, so tick() must not come between
        // watch() and these handlers. An earlier handler may have closed the caller, hence the
        // test.
        ready.emplace_back([this, c = c.get()](short revents, Ms now) {
            if (c->phase != Caller::Phase::Gone) caller_ready(*c, revents, now);
        });
    }
    if (link_ && link_->stream) {
        // A socket that is connecting has nothing to write but is watched for POLLOUT, which
        // signals the end of the attempt.
        short ev =
            link_->stream->wants_write() || link_->state == Link::State::Connecting ? POLLOUT : 0;
        // The script is read even when the host lags, since its text goes to `seen` and not to the
        // TNC.
        if (link_->state != Link::State::Connecting && link_->state != Link::State::Closing &&
            (host_keeps_up || link_->state != Link::State::Up))
            ev |= POLLIN;
        fds.push_back(pollfd{link_->stream->fd(), ev, 0});
        ready.emplace_back([this, l = link_.get()](short revents, Ms now) {
            // An earlier handler may have ended the link or put another in its place.
            if (link_.get() == l) link_ready(revents, now);
        });
    }
}

void NetLink::tick(Ms now) {
    if (failed_call_) {
        const sim::LinkEnd why = *failed_call_;
        // Cleared before the peer is told, so that a new failure set from within link_down() is
        // kept for the next tick.
        failed_call_.reset();
        if (peer_) peer_->link_down(why, now);
    }
    if (link_ && now >= link_->deadline) {
        if (link_->state == Link::State::Closing) {
            say("link with " + link_->remote + " ended with text unsent");
            end_link(sim::LinkEnd::Disconnected, now);
        } else {
            say("call to " + link_->remote + " at " + link_->where + ": no answer in time");
            end_link(sim::LinkEnd::RetryExceeded, now);
        }
    }
    for (auto& c : callers_) {
        if (c->phase == Caller::Phase::Gone) continue;
        // The order lets one pass do several steps: a queued caller found to be blocked goes to
        // Holding here and is refused on the next line if its delay is already over.
        if (c->phase == Caller::Phase::Queued) start_check(*c, now);
        if (c->phase == Caller::Phase::Holding && now >= c->answer_at) refuse(*c, now);
        if (c->phase == Caller::Phase::Closing && now >= c->close_by) {
            // Closing callers have their own limit. For the others the 60 seconds count from
            // arrival, waiting for a place included: one that arrived at 10000 is dropped at
            // 70000.
            close_caller(*c);
        } else if (c->phase != Caller::Phase::Closing && now - c->arrived >= LOGIN_TIME_MS) {
            say("login time-out for " + c->address +
                (c->login.call().empty() ? "" : " " + c->login.call()));
            close_caller(*c);
        }
    }
    // Done after the loop, as removing entries inside it would invalidate its iterator.
    forget_closed();
    for (auto& c : callers_) {
        // Asked again for each caller, since every login started may take the last free place.
        if (!shared_.guard.login_free()) break;
        if (c->phase == Caller::Phase::Waiting) start_login(*c);
    }
}

Ms NetLink::next_deadline() const {
    // A result of 0 asks for a tick at once: for a failure to report, an entry to free or a caller
    // who can have a login place.
    Ms next = failed_call_ ? 0 : sim::NEVER;
    if (link_) next = std::min(next, link_->deadline);
    for (const auto& c : callers_) {
        if (c->phase == Caller::Phase::Gone) return 0;
        if (c->phase == Caller::Phase::Waiting && shared_.guard.login_free()) return 0;
        next = std::min({next, c->arrived + LOGIN_TIME_MS, c->answer_at, c->close_by});
    }
    return next;
}

}  // namespace sola::net
