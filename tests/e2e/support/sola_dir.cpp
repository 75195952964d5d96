// Reading SOLA.DIR records by their offsets: MAILNUMBER 0, MAILBID 6,
// SETBOARD 19, TOCALL 20, TOBBS 27, FROMCALL 34, SUBJECT 72, SIZE 153,
// FILEPATH 160, KILLFLAG 200, FWDPATH 202, DUSE 277.
#include "support/sola_dir.h"

#include <ctime>

namespace sola::e2e {

// Decodes a server's message directory straight from its bytes. stored_messages() cuts the file
// into fixed records and lets dir_field() take out each string, and live_with_bid() filters that
// list. The file is read anew on each call, so the result shows the store at that moment.
constexpr std::size_t RECORD = 280;

std::string dir_field(const std::string& record, std::size_t off) {
    // Without the cast, a length byte above 127 would turn negative where char is signed and
    // become a huge count.
    return record.substr(off + 1, static_cast<unsigned char>(record[off]));
}

std::vector<StoredMessage> stored_messages(const TempDir& dir) {
    std::vector<StoredMessage> out;
    const std::string file = dir.read("dat/SOLA.DIR");
    for (std::size_t at = 0; at + RECORD <= file.size(); at += RECORD) {
        const std::string r = file.substr(at, RECORD);
        // A zero here marks a record that is not in use.
        if (r[277] == 0) continue;
        out.push_back({dir_field(r, 0), dir_field(r, 6), dir_field(r, 20), dir_field(r, 27),
                       dir_field(r, 34), dir_field(r, 72), dir_field(r, 153), dir_field(r, 202),
                       r[19], r[200] != 0, dir_field(r, 160)});
    }
    return out;
}

std::vector<StoredMessage> live_with_bid(const TempDir& dir, const std::string& bid) {
    std::vector<StoredMessage> out;
    for (const StoredMessage& m : stored_messages(dir))
        if (m.bid == bid && !m.killed) out.push_back(m);
    return out;
}

std::string message_file(const TempDir& dir, const std::string& number) {
    // The last digit picks the directory: 123 is read from msg/MSG3/123. The number must not be
    // empty.
    return dir.read("msg/MSG" + number.substr(number.size() - 1) + "/" + number);
}

std::string today_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char out[8];
    std::strftime(out, sizeof out, "%y%m%d", &local);
    return out;
}

}  // namespace sola::e2e
