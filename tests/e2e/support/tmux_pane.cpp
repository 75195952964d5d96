// The tmux pane through the tmux command line.
#include "support/tmux_pane.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace sola::e2e {

// Runs tmux command lines through popen, all aimed at session t on the object's own socket. The
// constructor starts the session detached, type and key feed it, and wait_for polls captures of
// the screen until a condition holds. The destructor ends the tmux server. Errors are not reported
// here: a command that cannot run simply yields no output.
std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::string sh_quoted(std::string_view s) {
    std::string q = "'";
    // Single quotes allow no escape inside, so the string is closed, an escaped quote added and
    // the string reopened: it's becomes 'it'\''s'.
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool TmuxPane::available() {
    return !shell_output("command -v tmux").empty();
}

TmuxPane::TmuxPane(const TempDir& dir, std::string_view env) : sock_(dir / "tmux.sock") {
    std::string shell = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen ";
    shell.append(env).append(" sh");
    // The empty configuration keeps the user's own tmux settings out, and without the status line
    // all 25 rows belong to the pane.
    shell_output(tmux() + " -f /dev/null new-session -d -x 80 -y 25 -s t " + sh_quoted(shell) +
                 " \\; set-option -g status off");
}

TmuxPane::~TmuxPane() {
    shell_output(tmux() + " kill-server 2>/dev/null");
}

std::string TmuxPane::tmux() const {
    return "tmux -u -S " + sh_quoted(sock_);
}

std::string TmuxPane::size() {
    std::string s =
        shell_output(tmux() + " display-message -p -t t '#{pane_width}x#{pane_height}'");
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

void TmuxPane::type(std::string_view text) {
    // With -l the text is not looked up as key names, so "Enter" is typed as five letters.
    shell_output(tmux() + " send-keys -t t -l " + sh_quoted(text));
}

void TmuxPane::key(std::string_view name) {
    shell_output(tmux() + " send-keys -t t " + std::string(name));
}

void TmuxPane::line(std::string_view text) {
    type(text);
    key("Enter");
}

std::string TmuxPane::screen() {
    return shell_output(tmux() + " capture-pane -p -t t");
}

std::string TmuxPane::wait_for(const std::function<bool(const std::string&)>& pred,
                               int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string s = screen();
    // A time-out gives no signal of its own: callers must test the returned capture again.
    while (!pred(s) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s = screen();
    }
    return s;
}

std::string TmuxPane::wait_for(std::string_view text, int timeout_ms) {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; },
                    timeout_ms);
}

}  // namespace sola::e2e
