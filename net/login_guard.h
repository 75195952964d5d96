// What keeps password guessing slow, shared by every listening port of the
// bridge: failed logins counted per address (an address with too many in a
// while is refused for a while), and the number of connections that may be
// at the login at once.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "sim/clock.h"

namespace sola::net {

using sim::Ms;

class LoginGuard {
  public:
    static constexpr int FAILURES_TO_BLOCK = 10;
    static constexpr Ms FAILURE_WINDOW_MS = 10 * 60'000;
    static constexpr Ms BLOCK_MS = 10 * 60'000;
    // Logins in progress at once: each may cost a password check.
    static constexpr int MAX_AT_LOGIN = 8;
    // Addresses remembered at most: an attacker with many addresses cannot
    // make the table grow without bound. The oldest record goes first.
    static constexpr std::size_t MAX_ADDRESSES = 4096;

    bool blocked(const std::string& address, Ms now) const;
    // Counts a failure; true when it is the one that blocks the address.
    bool failed(const std::string& address, Ms now);

    // Whether a password check may start now: an address never has more
    // checks running than it has failures left before its block, so that
    // guesses sent at once on several connections cannot pass the limit.
    bool may_check(const std::string& address, Ms now) const;
    void check_started(const std::string& address) { ++checking_[address]; }
    void check_ended(const std::string& address);

    bool login_free() const { return at_login_ < MAX_AT_LOGIN; }
    void login_started() { ++at_login_; }
    void login_ended() { --at_login_; }

  private:
    struct Record {
        std::deque<Ms> failures;  // within the window, oldest first
        Ms blocked_until = 0;
        Ms last = 0;
    };
    void forget_old(Ms now);

    std::map<std::string, Record> records_;
    std::map<std::string, int> checking_;  // checks running, per address
    int at_login_ = 0;
};

}  // namespace sola::net
