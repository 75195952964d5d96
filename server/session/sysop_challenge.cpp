// One try per session: a wrong answer, or none, leaves the station without
// the rights until it calls again, so that the secret cannot be guessed
// place by place within one call. The console tells the sysop of every
// try; neither the secret nor the answer is shown anywhere.
#include "server/session/sysop_challenge.h"

#include <algorithm>
#include <cstdio>

#include "common/case.h"
#include "common/soladef.h"
#include "platform/owner_only_file.h"
#include "platform/random.h"
#include "platform/text_lines.h"
#include "server/messages/message_access.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

// Strips blanks and tabs from both ends; the result is a view into s, so it must not outlive the
// text behind it. A string of nothing but blanks gives an empty view.
std::string_view trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string who() {
    return CONCALL[CN] + " on port " + std::to_string(CN);
}

// The caller's secret from SYSOP.KEY, or empty with the console told why.
std::string secret() {
    const std::string path = PATH_DAT + std::string_view(SYSOPKEYS);
    std::string keys;
    unsigned mode = 0;
    switch (platform::read_owner_only(path, keys, mode)) {
        case platform::OWNERONLY::READ:
            break;
        case platform::OWNERONLY::MISSING:
            CRTOUTLN("SYSOP: " + who() + ": there is no " + path, RED);
            return {};
        case platform::OWNERONLY::OPEN_TO_OTHERS: {
            char octal[8];
            // Four octal digits, as chmod takes them: mode 0644 prints as "0644".
            std::snprintf(octal, sizeof octal, "%04o", mode);
            CRTOUTLN("SYSOP: " + path + " has mode " + octal +
                         ": others may read it, so it is not used (chmod 600 it)",
                     RED);
            return {};
        }
        case platform::OWNERONLY::UNREADABLE:
            CRTOUTLN("SYSOP: " + path + " cannot be read", RED);
            return {};
    }
    std::string s = SECRETOF(keys, CONCALL[CN].view());
    if (s.empty()) {
        CRTOUTLN("SYSOP: " + who() + " has no secret in " + path, RED);
    } else if (s.size() < SECRETMIN) {
        CRTOUTLN("SYSOP: the secret of " + CONCALL[CN] + " in " + path + " is shorter than " +
                     std::to_string(SECRETMIN) + " characters, so it is not used",
                 RED);
        // Emptied, so that SYSOPCOMMAND turns the caller away just as if no secret were listed.
        s.clear();
    }
    return s;
}

// CHALLENGEPLACES different places of a secret of size characters, from 1.
std::vector<std::size_t> places(std::size_t size) {
    std::vector<std::size_t> p;
    // A place drawn twice is dropped and drawn again, so size must be at least CHALLENGEPLACES or
    // the loop never ends.
    while (p.size() < CHALLENGEPLACES) {
        const std::size_t k = 1 + platform::random_below(static_cast<std::uint32_t>(size));
        if (std::find(p.begin(), p.end(), k) == p.end()) p.push_back(k);
    }
    return p;
}

}  // namespace

// Each line holds a callsign, blanks or tabs, then the secret: "N0CALL  two words " gives "two
// words", with inner blanks kept. The first line for the call wins and the callsign's case does
// not matter.
std::string SECRETOF(std::string_view keys, std::string_view call) {
    for (const std::string& line : platform::split_lines(keys)) {
        // Tested before trimming, so a ';' marks a remark only in the first column.
        if (line.empty() || line[0] == ';') continue;
        const std::string_view l = trim(line);
        const std::size_t blank = l.find_first_of(" \t");
        // A callsign with nothing after it is passed over, and a later line for the same call can
        // still match.
        if (blank == std::string_view::npos) continue;
        if (UPPERCASE(l.substr(0, blank)) == UPPERCASE(call))
            return std::string(trim(l.substr(blank)));
    }
    return {};
}

// The characters must stand together and in the order asked, but may sit anywhere in the line.
// With secret "ABCDEFGH" and places 3 1 5, "xxCAEyy" passes while "C A E" and "cae" fail.
bool ANSWERS(std::string_view answer, std::string_view secret,
             const std::vector<std::size_t>& places) {
    std::string expected;
    for (const std::size_t k : places) {
        if (k < 1 || k > secret.size()) return false;
        expected += secret[k - 1];
    }
    // Searching for an empty string always succeeds, so an empty list of places has to be refused
    // explicitly.
    return !expected.empty() && answer.find(expected) != std::string_view::npos;
}

void SYSOPCOMMAND() {
    const int cn = CN;
    if (cn != 0 && !LISTEDSYSOP()) {
        SENDLINE(WHAT);
        return;
    }
    if (cn == 0 || SYSOPPROVEN[cn]) {
        SENDLINE("*** You have the sysop's rights");
        return;
    }
    if (!SYSOPONAIR) {
        SENDLINE("*** The sysop's rights are kept to the console here");
        return;
    }
    if (SYSOPTRIED[cn]) {
        SENDLINE("*** One try per call");
        return;
    }
    // Set before the secret is looked up and the answer read, so a missing secret, a time-out or a
    // lost link uses up the try too.
    SYSOPTRIED[cn] = true;
    const std::string s = secret();
    if (s.empty()) {
        SENDLINE("*** No sysop secret for you here");
        return;
    }
    const std::vector<std::size_t> p = places(s.size());
    std::string question;
    for (const std::size_t k : p) question += (question.empty() ? "" : " ") + std::to_string(k);
    SENDLINE(BBS_CALL + "> " + question);
    std::string answer;
    READLINE(answer, false);
    // Text left by a time-out or a dropped link never counts, even if it holds the right
    // characters.
    if (!TIMEOUTFLG[cn] && LINKON() && ANSWERS(answer, s, p)) {
        SYSOPPROVEN[cn] = true;
        SENDLINE("*** Sysop's rights given");
        CRTOUTLN("SYSOP: " + who() + " answered the challenge", GREEN);
    } else {
        SENDLINE("*** Wrong answer");
        CRTOUTLN("SYSOP: " + who() + " failed the challenge", RED);
    }
}

}  // namespace sola
