// The login dialogue's states.
#include "net/login_dialogue.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace sola::net {

namespace {

// Text of blanks alone gives an empty string, which lines() treats as an empty callsign line.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// Forgets a secret so that it does not linger in freed memory.
void wipe(std::string& s) {
    // Writing through volatile keeps the compiler from dropping stores to memory that is not read
    // again. It must run before clear(), which sets the size to 0.
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace

// The two prompt states leave the length check to lines(); while Checking or Accepted, text only
// piles up, to MAX_AHEAD. After Closed it is dropped.
std::string LoginDialogue::feed(std::string_view text) {
    if (state_ == State::Closed) return {};
    pending_ += text;
    if (state_ == State::Callsign || state_ == State::Password) return lines();
    if (pending_.size() > MAX_AHEAD) return close_too_long();
    return {};
}

std::string LoginDialogue::close_too_long() {
    wipe(pending_);
    wipe(password_);
    too_long_ = true;
    state_ = State::Closed;
    return std::string(TOO_LONG);
}

// Takes complete lines until none is left or a password is in hand. Fed "JA1ABC\rsecret\rLP\r" at
// once, it answers "Password :", stops in Checking and leaves "LP\r" in pending_.
std::string LoginDialogue::lines() {
    std::string reply;
    while (state_ == State::Callsign || state_ == State::Password) {
        const auto cr = pending_.find('\r');
        if (cr == std::string::npos) {
            // An unfinished line of 80 characters may still wait for its CR; the 81st closes the
            // login.
            if (pending_.size() > MAX_LINE) return reply + close_too_long();
            return reply;
        }
        if (cr > MAX_LINE) return reply + close_too_long();
        std::string line = pending_.substr(0, cr);
        pending_.erase(0, cr + 1);
        if (state_ == State::Callsign) {
            call_ = trimmed(line);
            if (call_.empty()) {  // an empty line asks for the prompt again
                reply += CALLSIGN_PROMPT;
                continue;
            }
            std::transform(call_.begin(), call_.end(), call_.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            reply += PASSWORD_PROMPT;
            state_ = State::Password;
        } else {
            // The password is kept exactly as typed, blanks included, unlike the callsign.
            password_ = std::move(line);
            state_ = State::Checking;
            // feed() returned through lines() here, so its own MAX_AHEAD test was not reached for
            // this text.
            if (pending_.size() > MAX_AHEAD) return reply + close_too_long();
        }
    }
    return reply;
}

std::string LoginDialogue::take_password() {
    return std::exchange(password_, {});
}

std::string LoginDialogue::checked(bool good, bool another_try) {
    // The login may have closed on too much text while the check ran; its late result then changes
    // nothing.
    if (state_ != State::Checking) return {};
    wipe(password_);
    if (good) {
        state_ = State::Accepted;
        return "\r";  // the BBS's first line starts on a line of its own
    }
    ++failures_;
    std::string reply(REFUSED);
    if (failures_ >= MAX_TRIES || !another_try) {
        wipe(pending_);
        state_ = State::Closed;
        return reply;
    }
    state_ = State::Callsign;
    reply += CALLSIGN_PROMPT;
    // Text typed ahead during the check now counts as the next try, and may lead straight back to
    // Checking.
    return reply + lines();
}

std::string LoginDialogue::take_ahead() {
    return state_ == State::Accepted ? std::exchange(pending_, {}) : std::string();
}

}  // namespace sola::net
