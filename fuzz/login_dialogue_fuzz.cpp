// The login dialogue fed whatever a caller may send, in pieces, with the
// password checks answered by the input's own bytes: it never holds more
// than its limits, never gives more tries than allowed, and nothing reaches
// the BBS before a good check.
#include <string>

#include "fuzz/fuzz_check.h"
#include "net/login_dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola;
    using net::LoginDialogue;
    using State = LoginDialogue::State;
    // Each piece: a length byte, then that many bytes of text; a length
    // byte of 0 stands for the answer of a pending check (the next byte's
    // low bit: good or not).
    LoginDialogue d;
    int checks = 0;
    bool good_seen = false;
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = data[at++];
        if (n == 0) {
            const bool good = at < size && (data[at++] & 1) != 0;
            if (d.state() == State::Checking) {
                ++checks;
                const std::string password = d.take_password();
                fuzz::require(password.size() <= LoginDialogue::MAX_LINE,
                              "a password is at most one login line");
                d.checked(good);
                good_seen = good_seen || good;
            } else {
                fuzz::require(d.checked(good).empty(), "no answer without a pending check");
            }
            continue;
        }
        const std::string_view piece = fuzz::text(data + at, std::min(n, size - at));
        at += piece.size();
        d.feed(piece);
        fuzz::require(d.call().size() <= LoginDialogue::MAX_LINE, "a callsign is one login line");
        fuzz::require(d.failures() <= LoginDialogue::MAX_TRIES, "at most three tries");
        fuzz::require(d.failures() < LoginDialogue::MAX_TRIES || d.state() == State::Closed,
                      "three failures close the login");
        fuzz::require(d.state() != State::Accepted || good_seen,
                      "accepted only after a good check");
        if (d.state() != State::Accepted)
            fuzz::require(d.take_ahead().empty(), "nothing reaches the BBS before the login");
    }
    fuzz::require(checks <= LoginDialogue::MAX_TRIES, "no more checks than tries");
    return 0;
}
