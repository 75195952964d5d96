// The checks read the files as they lie, with the offsets of the records'
// layouts, never through the server's own code.
#include "support/store_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "support/sola_dir.h"

namespace sola::e2e {
namespace {

// A stored path the way the host opens it: backslashes become '/'.
std::string hostpath(std::string p) {
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

bool digits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A data file, its name matched without regard to case as the server does.
std::string datafile(const TempDir& dir, const std::string& name) {
    for (const std::string& n : dir.list("dat"))
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(),
                       [](char x, char y) { return std::toupper(x) == std::toupper(y); }))
            return dir.read("dat/" + n);
    // A missing file reads like an empty one. For SOLA.DIR that means no records; for SOLA.NUM it
    // means next number 0, which fails the check even in an empty store.
    return {};
}

void check_bids(const TempDir& dir, std::vector<std::string>& faults) {
    const std::string bids = datafile(dir, "FWD.BID");
    std::size_t at = 0;
    while (at < bids.size()) {
        const std::size_t end = bids.find("\r\n", at);
        // Without a closing CR LF there is no whole line left to judge, so the scan reports the
        // rest and stops.
        if (end == std::string::npos) {
            faults.push_back("FWD.BID ends inside a line: " + bids.substr(at));
            return;
        }
        const std::string line = bids.substr(at, end - at);
        const std::string id = line.size() > 7 ? line.substr(7) : "";
        // The seven characters of date and blank plus an identifier of 1 to 12 give 8 to 19. The
        // length is tested first, so line[6] exists when it is looked at.
        if (line.size() < 8 || line.size() > 19 || !digits(line.substr(0, 6)) || line[6] != ' ' ||
            id.find_first_of(" \r\n") != std::string::npos)
            faults.push_back("FWD.BID line not \"YYMMDD identifier\": " + line);
        at = end + 2;
    }
}

}  // namespace

std::vector<std::string> store_faults(const TempDir& dir) {
    std::vector<std::string> faults;
    const std::string file = datafile(dir, "SOLA.DIR");
    // stored_messages() passes over an incomplete last record, so this is the one check that
    // notices it.
    if (file.size() % 280 != 0)
        faults.push_back("SOLA.DIR holds " + std::to_string(file.size()) + " bytes");

    std::map<std::string, int> inuse;
    long highest = 0;
    for (const StoredMessage& m : stored_messages(dir)) {
        // Comparing with exactly 2 reports a number once even when three records hold it. Killed
        // records are counted too, since they still occupy their number.
        if (++inuse[m.number] == 2) faults.push_back("number " + m.number + " in use twice");
        // From here on only live messages count: a killed one needs no file and does not raise the
        // highest number.
        if (m.killed) continue;
        if (digits(m.number)) highest = std::max(highest, std::stol(m.number));
        const std::string path = dir / hostpath(m.filepath);
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) {
            faults.push_back("live message " + m.number + " without its file " + m.filepath);
            continue;
        }
        // The size field may carry leading blanks, which are dropped before the comparison.
        const std::size_t digit = m.size.find_first_not_of(' ');
        const std::string want = digit == std::string::npos ? "" : m.size.substr(digit);
        // Only the first five digits are compared, so a file of 123456 bytes must be recorded as
        // 12345.
        if (std::to_string(size).substr(0, 5) != want)
            faults.push_back("message " + m.number + " is " + std::to_string(size) +
                             " bytes, its record says " + m.size);
    }

    const std::string num = datafile(dir, "SOLA.NUM");
    const std::size_t first = num.find_first_of("0123456789");
    const long next = first == std::string::npos ? 0 : std::stol(num.substr(first));
    // With no live message highest stays 0, so the next number must be at least 1.
    if (next <= highest)
        faults.push_back("SOLA.NUM holds " + std::to_string(next) + ", not above the live " +
                         std::to_string(highest));
    check_bids(dir, faults);
    return faults;
}

std::vector<std::string> stray_message_files(const TempDir& dir) {
    std::set<std::string> named;
    // Killed records name their files as well, so a file that waits for its record to be freed is
    // not a stray.
    for (const StoredMessage& m : stored_messages(dir))
        if (!m.filepath.empty())
            named.insert(std::filesystem::path(dir / hostpath(m.filepath)).lexically_normal());
    std::vector<std::string> stray;
    for (int d = 0; d <= 9; ++d) {
        const std::string sub = "msg/MSG" + std::to_string(d);
        if (!dir.is_dir(sub)) continue;
        for (const std::string& name : dir.list(sub)) {
            const std::string p =
                std::filesystem::path(dir / (sub + "/" + name)).lexically_normal();
            // Both sides were normalised the same way, so differences such as a doubled slash do
            // not make a named file look stray.
            if (!named.count(p)) stray.push_back(sub + "/" + name);
        }
    }
    return stray;
}

}  // namespace sola::e2e
