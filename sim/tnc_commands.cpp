// The simulated TNC's command and converse line editors and its command
// interpreter: the answers a TNC-2 gives ("XXX was YYY", "?EH", the link
// state), the connect and disconnect commands, the beacon text and the
// clock.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "sim/ascii.h"
#include "sim/callsign.h"
#include "sim/tnc.h"

namespace sola::sim {

namespace {

// Both this and DEL erase the last character of the line, whichever of the two the host's terminal
// sends.
constexpr unsigned char BACKSPACE = 0x08;
constexpr unsigned char DEL = 0x7F;
// TNC-2 beacon texts hold at most this many bytes.
constexpr std::size_t BTEXT_MAX = 120;
// Once a command line is this long, further ordinary characters are neither stored nor echoed; CR
// still executes what was kept.
constexpr std::size_t COMMAND_LINE_MAX = 255;

std::string_view trim_left(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Empty text is not a number here, so a caller may index the digits after checking only the
// length.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "12" or "$0C", of any length: the value, saturated far beyond any range.
std::optional<long> parse_count(std::string_view s) {
    constexpr long CAP = 1'000'000'000;
    // A lone "$" does not count as hex; it then fails the digit test and is refused.
    const bool hex = s.size() > 1 && s[0] == '$';
    if (hex) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    long n = 0;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(b) : !std::isdigit(b)) return std::nullopt;
        const long digit = std::isdigit(b) ? b - '0' : std::toupper(b) - 'A' + 10;
        // The cap is applied at each digit, so the next multiplication starts from at most
        // 1,000,000,000 and fits a 64-bit long however many digits follow. "$0C" runs 0, then 0 *
        // 16 + 12 = 12.
        n = std::min(CAP, n * (hex ? 16 : 10) + digit);
    }
    return n;
}

// A number within the word's range; the shown form keeps the way it was
// typed (hex in upper case, at least two digits).
std::optional<std::string> number_value(const WordInfo& w, std::string_view s) {
    const std::optional<long> n = parse_count(s);
    if (!n) return std::nullopt;
    // A value out of range is pulled to the nearest limit, not refused: for a byte parameter "300"
    // is stored as "255" and "$fff" as "$FF".
    const long v = clamp_to_range(w, *n);
    // Reading s[0] needs no length check, because parse_count has already refused empty text.
    if (s[0] != '$') return std::to_string(v);
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%02lX", v);
    return std::string(hex);
}

// "EVERY n" or "AFTER n" (the word may be cut short, "E 5"), n within range.
std::optional<std::string> period_value(const WordInfo& w, std::string_view s) {
    const std::size_t blank = s.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string how = upper_ascii(s.substr(0, blank));
    // Every word starts with the empty string, so without this test a missing word would be taken
    // for EVERY.
    if (how.empty()) return std::nullopt;
    const std::optional<long> n = parse_count(trim_left(s.substr(blank + 1)));
    if (!n) return std::nullopt;
    const std::string v = std::to_string(clamp_to_range(w, *n));
    // The typed word has to be a prefix of the full one: "e 5" becomes "EVERY 5". Storing the full
    // upper-case word lets packet_timer() look only at the first letter.
    if (std::string_view("EVERY").starts_with(how)) return "EVERY " + v;
    if (std::string_view("AFTER").starts_with(how)) return "AFTER " + v;
    return std::nullopt;
}

// The spellings are reduced to ON and OFF because flag() compares the stored text with "ON"
// exactly.
std::optional<std::string> bool_value(std::string_view s) {
    const std::string u = upper_ascii(s);
    if (u == "ON" || u == "YES" || u == "Y") return "ON";
    if (u == "OFF" || u == "NO" || u == "N") return "OFF";
    return std::nullopt;
}

}  // namespace

void Tnc::command_byte(unsigned char b, Ms now) {
    // Comes before all other tests, so that a quoted byte enters the line even if it is a CR, the
    // command character or the PASS character itself.
    if (pass_next_) {
        pass_next_ = false;
        if (line_.size() < COMMAND_LINE_MAX) line_ += static_cast<char>(b);
        echo(std::string(1, static_cast<char>(b)));
        return;
    }
    if (b == char_param("PASS")) {
        pass_next_ = true;
        return;
    }
    if (b == '\r') {
        if (flag("ECHO")) eol();
        // The line is taken out of line_ before it is executed. execute() works on views into this
        // text, and a mode change or restart clears line_ while those views are still in use.
        const std::string text = std::move(line_);
        line_.clear();
        execute(text, now);
        return;
    }
    // Skipping LF keeps a host that ends its lines with CR LF from sending an empty second
    // command, which would bring an extra prompt.
    if (b == '\n' || b == 0) return;
    if (b == BACKSPACE || b == DEL) {
        // Nothing is echoed for an empty line, so backspacing cannot rub out the prompt.
        if (!line_.empty()) {
            line_.pop_back();
            echo("\b \b");
        }
        return;
    }
    if (b == char_param("CANLINE")) {
        line_.clear();
        if (flag("ECHO")) {
            out("\\");
            eol();
        }
        return;
    }
    // The command character in command mode abandons the line and shows a
    // fresh prompt, so a host that is unsure of the mode always gets an
    // answer.
    if (b == char_param("COMMAND")) {
        to_command_mode();
        return;
    }
    if (line_.size() < COMMAND_LINE_MAX) {
        line_ += static_cast<char>(b);
        echo(std::string(1, static_cast<char>(b)));
    }
}

void Tnc::converse_byte(unsigned char b, Ms now) {
    if (pass_next_) {
        pass_next_ = false;
        line_ += static_cast<char>(b);
        echo(std::string(1, static_cast<char>(b)));
    } else if (b == char_param("COMMAND")) {
        // Going back to command mode clears line_, so text typed but not yet sent is abandoned.
        to_command_mode();
        return;
    } else if (b == char_param("PASS")) {
        pass_next_ = true;
        return;
    } else if (b == char_param("SENDPAC")) {
        if (flag("ECHO")) eol();
        // The SENDPAC character travels with the data: with the default $0D the far station
        // receives the CR that ends the line. The line is handed over before push, so the push
        // covers it. Without a link send_air() drops the text.
        line_ += static_cast<char>(b);
        send_air(line_, now);
        line_.clear();
        if (state_ == State::Connected) radio_.push(this, now);
        return;
    } else if (b == '\n') {
        return;
    } else if (b == BACKSPACE || b == DEL) {
        if (!line_.empty()) {
            line_.pop_back();
            echo("\b \b");
        }
        return;
    } else if (b == char_param("CANLINE")) {
        line_.clear();
        return;
    } else {
        line_ += static_cast<char>(b);
        echo(std::string(1, static_cast<char>(b)));
    }
    long paclen = number("PACLEN");
    if (paclen == 0) paclen = 256;
    // A line that reaches PACLEN goes out without waiting for SENDPAC: at 128, the 128th byte
    // sends it. Quoted bytes count as well, since that branch falls through to here.
    if (static_cast<long>(line_.size()) >= paclen) {
        send_air(line_, now);
        line_.clear();
    }
}

void Tnc::execute(std::string_view text, Ms now) {
    text = trim_left(text);
    if (text.empty()) {
        prompt();
        return;
    }
    const std::size_t blank = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, blank);
    const std::string_view args =
        blank == std::string_view::npos ? std::string_view() : trim_left(text.substr(blank));
    const WordInfo* w = find_word(word);
    if (w == nullptr) {
        line("?EH");
        prompt();
        return;
    }
    // Cases that break get the prompt at the end. Those that return either enter a data mode,
    // where no prompt belongs, or write their own.
    switch (w->kind) {
        case Word::Connect:
            do_connect(trim_right(args), now);
            return;
        case Word::Disconnect:
            do_disconnect(now);
            break;
        case Word::Converse:
            enter_data_mode(Mode::Converse, now);
            return;
        case Word::Trans:
            enter_data_mode(Mode::Transparent, now);
            return;
        case Word::Restart:
            restart(false, now);
            return;
        case Word::Reset:
            restart(true, now);
            return;
        case Word::Daytime:
            do_daytime(trim_right(args), now);
            break;
        case Word::Btext:
            // No "was" line here: the old text may hold a CR of its own and
            // would show as a line the host could take for a report.
            if (args.empty()) {
                line("BTEXT " + btext_);
            } else {
                // The text is cut at the limit without an error. Unlike the other arguments it is
                // not trimmed on the right, so trailing blanks stay in the beacon.
                btext_ = std::string(args.substr(0, BTEXT_MAX));
            }
            break;
        case Word::Mycall:
            if (args.empty()) {
                line("MYCALL " + mycall_);
            } else if (state_ != State::Disconnected) {
                line("?not while connected");
            } else if (const auto call = normal_callsign(trim_right(args))) {
                line("MYCALL was " + mycall_);
                mycall_ = *call;
            } else {
                line("?callsign");
            }
            break;
        case Word::Bool:
        case Word::Number:
        case Word::Period:
        case Word::Text:
            do_param(*w, trim_right(args), now);
            break;
    }
    prompt();
}

void Tnc::do_connect(std::string_view args, Ms now) {
    // CONNECT doubles as the status query: without arguments, or while a link exists or is being
    // made, it shows the state and starts nothing.
    if (args.empty() || state_ != State::Disconnected) {
        std::string state = "DISCONNECTED";
        if (state_ == State::Connecting) state = "CONNECT in progress";
        if (state_ == State::Connected) {
            state = radio_.disconnecting(this) ? "DISCONNECT in progress"
                                               : "CONNECTED to " + remote_ + via_;
        }
        line("Link state is: " + state);
        prompt();
        return;
    }
    ConnectTarget target;
    switch (parse_target(args, target)) {
        case TargetError::None:
            break;
        case TargetError::Callsign:
            line("?callsign");
            prompt();
            return;
        case TargetError::TooMany:
            line("?too many");
            prompt();
            return;
        case TargetError::Via:
            line("?VIA");
            prompt();
            return;
    }
    // State and target are set before the radio is called, because link_up() and link_down()
    // change the state and link_down() names target_ in its busy report. Set afterwards, they
    // could overwrite the outcome of a callback made during connect.
    state_ = State::Connecting;
    target_ = target.call;
    radio_.connect(this, target.call, target.via, now);
    // NEWMODE ON: data mode begins with the command, not with the link.
    if (flag("NEWMODE")) {
        enter_data_mode(param("CONMODE").starts_with("T") ? Mode::Transparent : Mode::Converse,
                        now);
    } else {
        prompt();
    }
}

void Tnc::do_disconnect(Ms now) {
    if (state_ == State::Disconnected) {
        line("?not while disconnected");
        return;
    }
    // state_ is left alone here; link_down() changes it when the radio reports the end. Until then
    // CONNECT can show "DISCONNECT in progress".
    radio_.disconnect(this, now);
}

void Tnc::do_daytime(std::string_view args, Ms now) {
    if (args.empty()) {
        if (!clock_base_) {
            line("?clock not set");
            return;
        }
        // The clock is the time that was set plus the simulated time since: set at 5000 and asked
        // at 65000, it shows one minute later.
        const std::time_t t = static_cast<std::time_t>((*clock_base_ + now - clock_set_at_) / 1000);
        std::tm tm{};
        gmtime_r(&t, &tm);
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char buf[40];
        std::snprintf(buf, sizeof buf, "DAYTIME %02d-%s-%02d %02d:%02d:%02d", tm.tm_mday,
                      months[tm.tm_mon], tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
        line(buf);
        return;
    }
    // Ten digits are year, month, day, hour and minute, two each; twelve add the seconds. The
    // check must come first, because two() indexes args without a bounds test.
    if (!all_digits(args) || (args.size() != 10 && args.size() != 12)) {
        line("?bad");
        return;
    }
    auto two = [&](std::size_t at) { return (args[at] - '0') * 10 + (args[at + 1] - '0'); };
    std::tm tm{};
    const int yy = two(0);
    // Two-digit years from 90 belong to the 1900s, the rest to the 2000s: 90 is 1990, 25 is 2025,
    // stored as 125.
    tm.tm_year = (yy >= 90 ? 1900 + yy : 2000 + yy) - 1900;
    tm.tm_mon = two(2) - 1;
    tm.tm_mday = two(4);
    tm.tm_hour = two(6);
    tm.tm_min = two(8);
    tm.tm_sec = args.size() == 12 ? two(10) : 0;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 59) {
        line("?bad");
        return;
    }
    // timegm here and gmtime_r above both work in UTC, so the time shown matches the time set
    // whatever the zone of the machine.
    clock_base_ = static_cast<Ms>(timegm(&tm)) * 1000;
    clock_set_at_ = now;
}

void Tnc::do_param(const WordInfo& w, std::string_view args, Ms now) {
    const std::string name = w.name;
    // A parameter missing from the set given at construction is created here with an empty value.
    // The reference stays in use down to the assignment below.
    std::string& value = params_[name];
    if (args.empty()) {
        line(name + " " + value);
        return;
    }
    std::optional<std::string> v;
    if (w.kind == Word::Bool) v = bool_value(args);
    if (w.kind == Word::Number) v = number_value(w, args);
    if (w.kind == Word::Period) v = period_value(w, args);
    if (w.kind == Word::Text) {
        v = std::string(args);
        // Any word beginning with C or T is accepted and stored in full; the link code looks only
        // for the leading T.
        if (name == "CONMODE") {
            const std::string u = upper_ascii(args);
            v = u.starts_with("C")   ? std::optional<std::string>("CONVERS")
                : u.starts_with("T") ? std::optional<std::string>("TRANS")
                                     : std::nullopt;
        }
    }
    if (!v) {
        line("?bad");
        return;
    }
    // The old value has to be shown before the assignment. The new one must be in place before
    // set_beacon() and the radio are called, since set_beacon() reads it back from params_.
    line(name + " was " + value);
    value = *v;
    if (name == "BEACON") set_beacon(now);
    radio_.parameter_set(this, name);
}

}  // namespace sola::sim
