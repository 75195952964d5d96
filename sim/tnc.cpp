// The simulated TNC's serial side and its station on the air: modes, the
// host output with its delay and silence faults, link reports, restart and
// power. The command interpreter is in tnc_commands.cpp.
#include "sim/tnc.h"

#include <algorithm>
#include <utility>

#include "sim/callsign.h"

namespace sola::sim {

// The call is copied into mycall_ before it is moved into rom_mycall_, and params_ is copied from
// rom_params_. Both depend on the order in which the header declares the members. The radio must
// outlive this object, because the destructor still calls it.
Tnc::Tnc(LinkLayer& radio, std::string mycall, Ms now, ParamValues rom)
    : radio_(radio),
      mycall_(mycall),
      rom_mycall_(std::move(mycall)),
      rom_params_(std::move(rom)),
      params_(rom_params_) {
    now_ = now;
    radio_.attach(this);
}

Tnc::~Tnc() {
    radio_.detach(this, now_);
}

std::string Tnc::param(const std::string& name) const {
    const auto it = params_.find(name);
    return it == params_.end() ? std::string() : it->second;
}

namespace {

// Reads "$0D" as 13 and "12" as 12. An empty value, text without a leading number and a number too
// large for a long all give 0, so callers need no error path.
long parse_number(const std::string& v) {
    if (v.empty()) return 0;
    try {
        if (v[0] == '$') return std::stol(v.substr(1), nullptr, 16);
        return std::stol(v);
    } catch (...) {
        return 0;
    }
}

}  // namespace

long Tnc::number(const char* name) const {
    return parse_number(param(name));
}

unsigned char Tnc::char_param(const char* name) const {
    return static_cast<unsigned char>(number(name) & 0xFF);
}

void Tnc::clear_transcripts() {
    from_host_.clear();
    to_host_.clear();
}

// --- output towards the host ---

void Tnc::out(std::string_view text) {
    if (!powered_ || silent_ || text.empty()) return;
    // Output is stamped with its release time and joins the last chunk when the stamps are equal.
    // Chunks keep the order of writing: after the delay is shortened, a newer chunk with an
    // earlier stamp still waits behind the older one, since take_host_output looks only at the
    // front.
    const Ms release = now_ + delay_;
    if (!pending_out_.empty() && pending_out_.back().first == release) {
        pending_out_.back().second += text;
    } else {
        pending_out_.emplace_back(release, std::string(text));
    }
    // Follows the text as queued, not as delivered, so fresh_line() also works while output is
    // still held back by the delay.
    at_line_start_ = text.back() == '\r' || text.back() == '\n';
}

void Tnc::eol() {
    out(flag("AUTOLF") ? "\r\n" : "\r");
}

void Tnc::line(std::string_view text) {
    out(text);
    eol();
}

void Tnc::fresh_line() {
    if (!at_line_start_) eol();
}

// A report interrupts whatever the host sees, on a line of its own. In
// transparent mode the host hears nothing but the other station's data
// (carrier tells it about the link): reports wait for command mode.
void Tnc::report(std::string_view text) {
    if (mode_ == Mode::Transparent) {
        held_reports_.emplace_back(text);
        return;
    }
    fresh_line();
    line(text);
}

void Tnc::echo(std::string_view text) {
    if (flag("ECHO")) out(text);
}

std::string Tnc::take_host_output(Ms now) {
    std::string r;
    while (!pending_out_.empty() && pending_out_.front().first <= now) {
        r += pending_out_.front().second;
        pending_out_.pop_front();
    }
    to_host_ += r;
    return r;
}

// --- input from the host ---

void Tnc::host_input(std::string_view bytes, Ms now) {
    now_ = now;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        from_host_ += ch;
        if (!powered_) continue;
        switch (mode_) {
            case Mode::Transparent: {
                // The guard is polled before the byte is taken. If an escape has come due by now,
                // transparent mode ends first and this byte goes to the command interpreter
                // instead of onto the air.
                tick(now);
                if (mode_ != Mode::Transparent) {
                    command_byte(b, now);
                    break;
                }
                send_air(guard_.feed(b, now), now);
                break;
            }
            case Mode::Converse:
                converse_byte(b, now);
                break;
            case Mode::Command:
                command_byte(b, now);
                break;
        }
    }
}

void Tnc::host_break(Ms now) {
    now_ = now;
    if (powered_ && mode_ == Mode::Transparent) to_command_mode();
}

void Tnc::tick(Ms now) {
    now_ = now;
    if (powered_ && now >= beacon_due_) send_beacon(now);
    if (mode_ != Mode::Transparent) return;
    const EscapeGuard::Result r = guard_.poll(now);
    // Data the guard gives back goes to the air before the mode changes.
    send_air(r.data, now);
    if (r.escape) to_command_mode();
}

Ms Tnc::next_deadline() const {
    // The guard's deadline counts only in transparent mode, the one mode in which tick() polls it.
    // In the other modes it would wake the caller for nothing.
    Ms next = std::min(beacon_due_, mode_ == Mode::Transparent ? guard_.deadline() : NEVER);
    if (!pending_out_.empty()) next = std::min(next, pending_out_.front().first);
    return next;
}

Tnc::Lines Tnc::lines() {
    const std::size_t queued = radio_.queued_from(this);
    const std::size_t hold = radio_.hold_at(this);
    // CTS has hysteresis: it drops at the hold mark and returns at the resume mark. With marks of
    // 200 and 100, a queue of 150 leaves it as it was. That memory in cts_ is why this method is
    // not const.
    if (cts_ && queued >= hold) cts_ = false;
    if (!cts_ && queued <= radio_.resume_at(this)) cts_ = true;
    const bool present = powered_ && radio_.ready(this);
    return Lines{present, present && state_ == State::Connected, present && cts_};
}

std::size_t Tnc::host_backlog() const {
    return radio_.queued_from(this);
}

void Tnc::send_air(std::string_view data, Ms now) {
    if (state_ == State::Connected && !data.empty()) radio_.send(this, data, now);
}

std::size_t Tnc::packet_length() const {
    // PACLEN 0 stands for 256 bytes, and so does a value that cannot be read, since number() gives
    // 0 for it.
    const long n = number("PACLEN");
    return n <= 0 || n > 256 ? 256 : static_cast<std::size_t>(n);
}

std::size_t Tnc::window() const {
    return static_cast<std::size_t>(std::clamp(number("MAXFRAME"), 1L, 7L));
}

// "AFTER 10" or "EVERY 5", in tenths of a second.
PacketTimer Tnc::packet_timer() const {
    const std::string v = param("PACTIME");
    const std::size_t blank = v.find(' ');
    const long tenths = blank == std::string::npos ? 0 : parse_number(v.substr(blank + 1));
    // "EVERY 5" gives true and 500 ms, "AFTER 10" gives false and 1000 ms.
    return PacketTimer{v.starts_with("E"), tenths * 100};
}

// --- the beacon ---

namespace {

// "EVERY 3" or "AFTER 3": whether it repeats, and the period (10 s units).
std::pair<bool, long> beacon_setting(const std::string& v) {
    const std::size_t blank = v.find(' ');
    const bool every = v.rfind("E", 0) == 0 || v.rfind("e", 0) == 0;
    long n = 0;
    if (blank != std::string::npos) n = parse_number(v.substr(blank + 1));
    return {every, n};
}

}  // namespace

// Setting BEACON sends the first beacon at once.
void Tnc::set_beacon(Ms now) {
    // Only marks the beacon as due; the next tick() sends it, and send_beacon() then decides when
    // another follows. A period of 0 turns the beacon off.
    beacon_due_ = beacon_setting(param("BEACON")).second > 0 ? now : NEVER;
}

// BEACON AFTER: a beacon once the channel has been quiet for the period.
void Tnc::beacon_activity(Ms now) {
    const auto [every, n] = beacon_setting(param("BEACON"));
    // Each call pushes the beacon back: AFTER 3 at time 5000 makes it due at 35000. An EVERY
    // beacon keeps its own schedule.
    if (!every && n > 0) beacon_due_ = now + n * 10'000;
}

void Tnc::send_beacon(Ms now) {
    const auto [every, n] = beacon_setting(param("BEACON"));
    // The next time is set before the check for an empty text. Otherwise beacon_due_ would stay in
    // the past and every tick() would come back here. An AFTER beacon rests until
    // beacon_activity() arms it again.
    beacon_due_ = every && n > 0 ? now + n * 10'000 : NEVER;
    if (btext_.empty()) return;
    ConnectTarget path;
    if (parse_target(param("UNPROTO"), path) != TargetError::None) path = ConnectTarget{"CQ", {}};
    radio_.unproto(this, "BEACON", path.via, btext_, now);
}

// --- modes ---

void Tnc::enter_data_mode(Mode m, Ms now) {
    mode_ = m;
    // Command and converse mode share line_ and pass_next_, so a half-typed line or a pending
    // quote must not carry over into the new mode.
    line_.clear();
    pass_next_ = false;
    if (m == Mode::Transparent) guard_.start(now, number("CMDTIME") * 1000);
}

void Tnc::enter_command_mode() {
    // The mode must change before the held reports are replayed, or report() would put them
    // straight back into held_reports_.
    mode_ = Mode::Command;
    line_.clear();
    pass_next_ = false;
    for (const std::string& r : std::exchange(held_reports_, {})) report(r);
}

void Tnc::to_command_mode() {
    enter_command_mode();
    fresh_line();
    prompt();
}

void Tnc::restart(bool defaults, Ms now) {
    // The link is dropped first, so that anything this might queue for the host is wiped by the
    // clearing below and the banner comes first.
    radio_.drop(this, now);
    state_ = State::Disconnected;
    remote_.clear();
    target_.clear();
    mode_ = Mode::Command;
    line_.clear();
    pass_next_ = false;
    held_reports_.clear();
    clock_base_.reset();
    beacon_due_ = NEVER;
    pending_out_.clear();
    cts_ = true;
    if (defaults) {
        // Defaults are restored before the banner is written, because eol() reads AUTOLF and the
        // banner shows mycall_. RESTART and power-up skip this and keep the parameters, the
        // callsign and the beacon text.
        params_ = rom_params_;
        mycall_ = rom_mycall_;
        btext_.clear();
    }
    at_line_start_ = true;
    eol();
    line("TNC-2 simulator (tncsim) " + mycall_);
    prompt();
}

void Tnc::power(bool on, Ms now) {
    now_ = now;
    if (on == powered_) return;
    if (!on) {
        radio_.drop(this, now);
        state_ = State::Disconnected;
        remote_.clear();
        pending_out_.clear();
        beacon_due_ = NEVER;
        held_reports_.clear();
        powered_ = false;
        return;
    }
    // Must be set before restart(), since out() discards text while the power is off and the
    // banner would be lost.
    powered_ = true;
    restart(false, now);
}

// --- the air ---

bool Tnc::accepting() const {
    return powered_ && !refuse_ && flag("CONOK") && state_ == State::Disconnected;
}

Peer::Answer Tnc::answer(const std::string& from) {
    if (!powered_) return Answer::Silent;
    // A station that is connecting, connected, refusing or has CONOK OFF answers busy, and its
    // host is told who called.
    if (!accepting()) {
        report("*** connect request: " + from);
        return Answer::Busy;
    }
    return Answer::Accept;
}

void Tnc::link_up(const std::string& remote, const std::vector<std::string>& via, Ms now) {
    now_ = now;
    state_ = State::Connected;
    remote_ = remote;
    via_ = via_text(via);
    beacon_activity(now);
    // Reported before the mode changes: once in transparent mode the report would be held back. If
    // the host is already in transparent mode, it is held until command mode returns.
    report("*** CONNECTED to " + remote + via_);
    if (mode_ == Mode::Command && !flag("NOMODE")) {
        enter_data_mode(param("CONMODE").starts_with("T") ? Mode::Transparent : Mode::Converse,
                        now);
    }
}

void Tnc::link_down(LinkEnd why, Ms now) {
    now_ = now;
    // NEWMODE ON: the end of a link brings the TNC back to command mode,
    // where it tells the host why.
    const bool back = mode_ != Mode::Command && flag("NEWMODE");
    // Leaving data mode first lets the reports below reach the host at once, after any that were
    // held during the link.
    if (back) enter_command_mode();
    state_ = State::Disconnected;
    remote_.clear();
    via_.clear();
    beacon_activity(now);
    if (why == LinkEnd::Busy) report("*** " + target_ + " busy");
    if (why == LinkEnd::RetryExceeded) report("*** retry count exceeded");
    report("*** DISCONNECTED");
    if (back) prompt();
}

void Tnc::receive(std::string_view data, Ms now) {
    now_ = now;
    if (mode_ == Mode::Transparent) {
        out(data);
        return;
    }
    std::string shown;
    for (const char c : data) {
        shown += c;
        if (c == '\r' && flag("AUTOLF")) shown += '\n';
    }
    out(shown);
}

}  // namespace sola::sim
