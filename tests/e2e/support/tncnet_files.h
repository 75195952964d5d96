// tncnet's own files for the end-to-end tests and benchmarks: the password
// file, made with `tncnet passwd` as a sysop makes it, and the partner
// table, which only its owner may read; and a telnet user's login at its
// "Callsign :" and "Password :" prompts, and the posting of a message.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"
#include "support/tncsim_client.h"

namespace sola::e2e {

struct NetLogin {
    std::string call, password;
};

// dir/users with a line for each login; its path.
std::string tncnet_users(const TempDir& dir, const std::vector<NetLogin>& logins);
// dir/partners holding text, readable by its owner only; its path.
std::string tncnet_partners(const TempDir& dir, const std::string& text);
// The script lines of a partner whose login is FBB's prompts.
std::string fbb_login_script(const NetLogin& as);

// The port of a --listen TNC, from the bridge's "tnc CALL PORT ADDRESS:PORT".
int listen_port_of(const std::string& where);

// Answers the two prompts; false when one did not come.
bool net_login(TcpLink& user, const NetLogin& as);
// A telnet user at the BBS's prompt posts with the send line, the subject
// and the text (lines ended by CR) and waits for the prompt after it;
// false when a step did not come.
bool post_by_telnet(TcpLink& user, const std::string& sline, const std::string& subject,
                    const std::string& text);

}  // namespace sola::e2e
