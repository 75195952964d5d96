// The password file through the program, the partner table by hand.
#include "support/tncnet_files.h"

#include <sys/stat.h>

#include <stdexcept>

namespace sola::e2e {

// Runs `tncnet passwd CALL PATH` once for each login and waits for it to end, so no two runs touch
// the file at once. An empty list starts nothing, and the path still comes back.
std::string tncnet_users(const TempDir& dir, const std::vector<NetLogin>& logins) {
    const std::string path = dir / "users";
    for (const NetLogin& l : logins) {
        ProcessOptions o;
        o.program = program_path("tncnet");
        o.args = {"passwd", l.call, path};
        Process p(o);
        // Not a terminal: the password and its repetition as two lines.
        p.write_stdin(l.password + "\n" + l.password + "\n");
        p.close_stdin();
        if (p.wait(20000) != 0)
            throw std::runtime_error("tncnet passwd " + l.call + " failed: " + p.err());
    }
    return path;
}

std::string tncnet_partners(const TempDir& dir, const std::string& text) {
    dir.write("partners", text);
    const std::string path = dir / "partners";
    ::chmod(path.c_str(), 0600);
    return path;
}

// The doubled backslash leaves the two characters \r for the script's reader to interpret, while
// \n ends the script line itself: QA1ABC gives `send "QA1ABC\r"`.
std::string fbb_login_script(const NetLogin& as) {
    return "    expect \"Callsign :\"\n    send \"" + as.call +
           "\\r\"\n    expect \"Password :\"\n    send \"" + as.password + "\\r\"\n";
}

int listen_port_of(const std::string& where) {
    return std::stoi(where.substr(where.rfind(':') + 1));
}

bool net_login(TcpLink& user, const NetLogin& as) {
    if (!user.wait_for("Callsign :", 10000)) return false;
    user.send(as.call + "\r\n");
    if (!user.wait_for("Password :", 10000)) return false;
    user.take();
    // The answer to the password is not read here, so true means only that it was sent; a refused
    // login returns true as well.
    user.send(as.password + "\r\n");
    return true;
}

bool post_by_telnet(TcpLink& user, const std::string& sline, const std::string& subject,
                    const std::string& text) {
    user.take();
    user.send(sline + "\r\n");
    if (!user.wait_for("Subject:\r\n", 10000)) return false;
    user.send(subject + "\r\n");
    if (!user.wait_for("Pse Message #", 10000)) return false;
    std::string lines;
    // "a\rb\r" goes out as "a\r\nb\r\n". The text must end with CR, or "/EX" would join its last
    // line instead of standing alone.
    for (const char c : text) {
        lines += c;
        if (c == '\r') lines += '\n';  // a telnet user's line end
    }
    user.send(lines + "/EX\r\n");
    return user.wait_for(" >\r\n", 20000);
}

}  // namespace sola::e2e
