// The partners the bridge calls out to: for each callsign the host and port
// of its telnet or FBB-mode TCP port and a short login script. The file:
//
//     # callsign  host        port  kind (telnet, the default, or raw)
//     JA1FBB      192.0.2.7   6300  telnet
//         expect "Callsign :"
//         send   "JA2SOL\r"
//         expect "Password :"
//         send   "secret\r"
//
// A line that starts in the first column names a partner; the indented
// lines under it are its steps. `expect` waits for the text (letters in
// either case) in what the partner sends; `send` sends the text. In quotes
// \r is CR, \n LF, \t TAB, \\ and \" themselves, \xHH a byte. Once every
// step is done the link is up, and whatever the partner sent after the
// last expected text goes to the BBS. The file holds passwords, so the
// bridge takes it only when nobody but its owner can read or change it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sola::net {

struct ScriptStep {
    enum class Kind { Expect, Send };
    Kind kind = Kind::Expect;
    std::string text;
};

struct Partner {
    std::string call;  // canonical
    std::string host;
    int port = 0;
    bool telnet = true;  // CR LF out and telnet commands read; raw sends CR alone
    std::vector<ScriptStep> steps;
};

struct PartnerTable {
    std::vector<Partner> partners;
    const Partner* find(std::string_view call) const;
};

// The table of a file's text; every line it cannot take is named in
// `errors` ("line 3: ...").
PartnerTable parse_partner_table(std::string_view text, std::vector<std::string>& errors);

// Reads the file; throws, naming the file, when it cannot be read, when
// group or others may read or change it, or when a line is wrong.
PartnerTable load_partner_table(const std::string& path);

}  // namespace sola::net
