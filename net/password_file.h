// The bridge's own password file: one line per callsign, the callsign and
// a salted Argon2id hash of its password in libsodium's string form
// ("JA1ABC $argon2id$v=19$m=65536,t=2,p=1$..."), never the password
// itself. Lines starting with '#' and blank lines are kept as they are.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sola::net {

struct PasswordEntry {
    std::string call;  // canonical (upper case, no "-0")
    std::string hash;
};

// The entries of a file's text; a line that is not "CALL HASH" is skipped.
std::vector<PasswordEntry> parse_password_file(std::string_view text);
// The file's text with the line of `call` replaced, or added at the end.
std::string with_password(std::string_view text, const std::string& call, const std::string& hash);

// Argon2id at libsodium's interactive limits: a check takes a tenth of a
// second and 64 MiB, which the bridge spends on a thread of its own, one
// check at a time. Throws when libsodium cannot start or runs out of memory.
std::string hash_password(std::string_view password);
bool password_matches(const std::string& hash, std::string_view password);

// The file on disk, read again when it has changed, so that a password
// set with `tncnet passwd` counts from the next login without a restart.
class PasswordFile {
  public:
    explicit PasswordFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    // The hash for a callsign as typed, or nothing when it has none.
    std::optional<std::string> hash_of(std::string_view call);

  private:
    void refresh();
    std::string path_;
    // What tells a changed file: its time, size and inode (a time alone
    // may not move between two quick writes).
    struct Stamp {
        std::timespec time{};
        long long size = -1;
        unsigned long long inode = 0;
        bool operator==(const Stamp& o) const {
            return time.tv_sec == o.time.tv_sec && time.tv_nsec == o.time.tv_nsec &&
                   size == o.size && inode == o.inode;
        }
    };
    Stamp stamp_;
    std::vector<PasswordEntry> entries_;
};

}  // namespace sola::net
