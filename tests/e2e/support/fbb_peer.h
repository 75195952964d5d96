// The real FBB as a partner BBS: LinFBB's daemon in a scratch directory,
// reached over its telnet port on 127.0.0.1, with a partner account for the
// BBS under test and a user account that posts and reads there. The
// daemon's files are written here at run time; its accounts are made once
// through its sysop console inside a private network namespace, since that
// console listens on every address.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tncsim_client.h"

namespace sola::e2e {

struct FbbMessage {
    int number = 0;
    std::string type;  // "B" or "P", and FBB's status letters
    std::string from, to, at, bid, subject;
    std::string text;  // the stored text, line ends CR
};

// The text with CR LF line ends turned into CR, as the air carries them.
std::string cr_lines(const std::string& text);

// A loopback port nobody listens on right now.
int free_loopback_port();

class FbbPeer {
  public:
    // Why FBB cannot run here; empty when it can.
    static std::string unavailable();

    struct Options {
        std::string call;       // FBB's callsign
        std::string partner;    // the partner BBS, whose account has the BBS flag
        int partner_port;       // where FBB calls the partner over TCP
        int faster = 1;         // FBB's clock runs this many times faster
        std::string date = {};  // where FBB's clock starts; empty: the suite's clock
        // FORWARD.SYS's V line: what FBB types once that port answers, its
        // "$W" a line end ("QB1FBB$Wsecret$W" answers a callsign and a
        // password prompt); empty for none.
        std::string forward_login = {};
    };
    static constexpr const char* USER = "QB1ABC";
    static constexpr const char* USER_PASSWORD = "user1pw";
    static constexpr const char* PARTNER_PASSWORD = "part1pw";

    explicit FbbPeer(Options options);
    ~FbbPeer();
    FbbPeer(const FbbPeer&) = delete;
    FbbPeer& operator=(const FbbPeer&) = delete;

    int telnet_port() const { return telnet_port_; }
    void start();
    void stop();

    // The user logged in over telnet, at FBB's prompt.
    std::unique_ptr<TcpLink> login();
    // Posts with a send line ("SB ALL @ WW $BID"), a subject and a text
    // (lines ended by CR); FBB's message number.
    int post(TcpLink& user, const std::string& sline, const std::string& subject,
             const std::string& text);
    // Every message from number 101 on, read with R and from its file.
    std::vector<FbbMessage> messages(TcpLink& user);

    std::string log() const;

  private:
    void write_files() const;
    void make_accounts() const;

    Options options_;
    TempDir dir_;
    int telnet_port_ = 0;
    std::unique_ptr<Process> daemon_;
};

}  // namespace sola::e2e
