// The login a caller goes through before the TNC reports the link, in FBB's
// words so that FBB's V line and the login scripts of other BBSs work
// unchanged: "Callsign :", then "Password :", each without a line end. It
// holds no socket and no clock: the caller's text (line ends already CR)
// comes in, the text to answer goes out, and the password check is asked
// for and its result told back, so that the bridge can run the slow hash
// away from the poll loop and hold a failure's answer for its delay.
#pragma once

#include <string>
#include <string_view>

namespace sola::net {

class LoginDialogue {
  public:
    // A login line longer than this ends the connection: no callsign or
    // password comes near it, and a caller cannot make us hold more.
    static constexpr std::size_t MAX_LINE = 80;
    // Tries a connection has before it is closed.
    static constexpr int MAX_TRIES = 3;
    // What a caller may type ahead while the password is checked, or before
    // the BBS has the link (FBB sends its whole V line at once).
    static constexpr std::size_t MAX_AHEAD = 1024;

    static constexpr std::string_view CALLSIGN_PROMPT = "Callsign :";
    static constexpr std::string_view PASSWORD_PROMPT = "Password :";
    // The one answer to an unknown callsign and a wrong password alike.
    static constexpr std::string_view REFUSED = "Invalid callsign or password\r";
    static constexpr std::string_view TOO_LONG = "Line too long\r";

    enum class State {
        Callsign,  // waiting for the callsign line
        Password,  // waiting for the password line
        Checking,  // a callsign and a password wait for the check
        Accepted,
        Closed,  // tries used up, or a line too long
    };

    // The first prompt.
    std::string start() const { return std::string(CALLSIGN_PROMPT); }
    // The caller's text; returns what to send back.
    std::string feed(std::string_view text);
    State state() const { return state_; }
    bool too_long() const { return too_long_; }
    int failures() const { return failures_; }

    // While Checking: the callsign as typed, blanks around it removed and in
    // upper case, and the password (which the dialogue forgets).
    const std::string& call() const { return call_; }
    std::string take_password();
    // The check's result; returns what to send back. Without `another_try`
    // (the address is blocked) a failure closes the login at once.
    std::string checked(bool good, bool another_try = true);
    // Once Accepted: what the caller typed after the password line.
    std::string take_ahead();

  private:
    std::string lines();
    std::string close_too_long();

    State state_ = State::Callsign;
    std::string pending_;  // text not yet taken as a line
    std::string call_;
    std::string password_;
    int failures_ = 0;
    bool too_long_ = false;
};

}  // namespace sola::net
