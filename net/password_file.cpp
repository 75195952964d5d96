// Reading and writing the password file, and the hash through libsodium.
#include "net/password_file.h"

#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sim/callsign.h"

namespace sola::net {

namespace {

// "CALL HASH": the callsign and the hash, split at the first run of blanks.
std::optional<PasswordEntry> entry_of(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) return std::nullopt;
    const auto call = sim::normal_callsign(line.substr(0, blank));
    const auto start = line.find_first_not_of(" \t", blank);
    if (!call || start == std::string_view::npos) return std::nullopt;
    std::string_view hash = line.substr(start);
    // For "JA1ABC  $argon2id$x " blank is 6 and start is 8, so the hash begins at the $ and loses
    // its last blank. start is on a non-blank character, so this search always finds one.
    hash = hash.substr(0, hash.find_last_not_of(" \t") + 1);
    if (!hash.starts_with("$argon2")) return std::nullopt;
    return PasswordEntry{*call, std::string(hash)};
}

template <typename EACH>
void each_line(std::string_view text, EACH each) {
    // "a\nb" and "a\nb\n" both give a and b: a final newline adds no empty line, and empty text
    // gives no call.
    while (!text.empty()) {
        const auto nl = text.find('\n');
        each(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

void start_sodium() {
    // sodium_init gives 1 when the library is already up, so this may run before every use.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

}  // namespace

std::vector<PasswordEntry> parse_password_file(std::string_view text) {
    std::vector<PasswordEntry> r;
    each_line(text, [&](std::string_view line) {
        if (auto e = entry_of(line)) r.push_back(std::move(*e));
    });
    return r;
}

std::string with_password(std::string_view text, const std::string& call, const std::string& hash) {
    std::string out;
    bool replaced = false;
    each_line(text, [&](std::string_view line) {
        // `call` must be canonical already: it is compared with the line's normalized callsign,
        // and another spelling would add a line instead of replacing one.
        const auto e = entry_of(line);
        if (e && e->call == call) {
            if (replaced) return;  // a second line for the callsign would never count
            out += call + " " + hash + "\n";
            replaced = true;
            return;
        }
        out += line;
        out += '\n';
    });
    if (!replaced) out += call + " " + hash + "\n";
    return out;
}

std::string hash_password(std::string_view password) {
    start_sodium();
    // Holds a NUL-terminated string with a fresh salt and the limits in it, so hashing one
    // password twice gives two different strings; only password_matches can compare.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory hashing a password");
    return out;
}

bool password_matches(const std::string& hash, std::string_view password) {
    start_sodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::optional<std::string> PasswordFile::hash_of(std::string_view call) {
    refresh();
    const auto want = sim::normal_callsign(call);
    if (!want) return std::nullopt;
    // The first entry for a callsign wins, which is why with_password puts the new hash there.
    for (const PasswordEntry& e : entries_) {
        if (e.call == *want) return e.hash;
    }
    return std::nullopt;
}

void PasswordFile::refresh() {
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) {
        entries_.clear();
        // The empty stamp has size -1, which no file has, so a file that comes back is read even
        // when empty.
        stamp_ = {};
        return;
    }
    // Taken before the reading: a change made while the file is read gives another stamp at the
    // next call, and so another reading.
    const Stamp now{st.st_mtim, static_cast<long long>(st.st_size),
                    static_cast<unsigned long long>(st.st_ino)};
    if (now == stamp_) return;
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    entries_ = parse_password_file(text.str());
    stamp_ = now;
}

}  // namespace sola::net
