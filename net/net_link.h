// One TNC-2's link layer on TCP. Callers come in on a listening port, go
// through the login (login_dialogue.h) and then are the TNC's link as a
// station calling on the air would be; a connect by the TNC calls a partner
// from the partner table and runs its login script. A caller while the TNC
// has a link, or with CONOK OFF, is turned away after the login as a
// station would be refused on the air, and the TNC tells the BBS
// "*** connect request: CALL". A refused call out is the far station's
// "busy", a time-out or a failed script "retry count exceeded".
//
// What a connection may hold is bounded: login lines, text typed ahead,
// and the text towards a caller that does not read (the TNC drops CTS at
// hold_at, and a link whose caller stops reading altogether is ended).
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

#include "net/login_dialogue.h"
#include "net/login_guard.h"
#include "net/partner_table.h"
#include "net/password_file.h"
#include "net/text_stream.h"
#include "net/worker.h"
#include "sim/link_layer.h"

namespace sola::net {

class NetLink : public sim::LinkLayer {
  public:
    static constexpr Ms LOGIN_TIME_MS = 60'000;
    // A failed login's answer comes this long after the password line,
    // whether the callsign was known or not.
    static constexpr Ms FAILURE_DELAY_MS = 2'000;
    // Connections at the listening port, at the login or waiting for it.
    static constexpr std::size_t MAX_CALLERS = 1024;
    // A call out: name lookup, connection and script together.
    static constexpr Ms DIAL_TIME_MS = 30'000;
    // An orderly disconnect waits this long for the text to go out.
    static constexpr Ms CLOSE_TIME_MS = 10'000;
    // The TNC drops CTS with this much unsent towards the far end.
    static constexpr std::size_t HOLD_AT = 4096;
    // A far end that leaves this much unread has stopped reading: the link
    // ends rather than the bridge holding more.
    static constexpr std::size_t MAX_UNSENT = 64 * 1024;
    // What a login script keeps of the partner's text while it waits.
    static constexpr std::size_t MAX_SEEN = 1024;

    // What every TNC of the bridge shares.
    struct Shared {
        LoginGuard& guard;
        Worker& worker;
        PasswordFile* users = nullptr;           // no file: nobody can log in
        const PartnerTable* partners = nullptr;  // no table: nobody to call
        std::function<void(const std::string&)> log;
    };

    // Listens on address:port (port 0 picks one); port -1 takes no callers.
    NetLink(Shared shared, const std::string& address, int port);
    ~NetLink() override;

    int listen_port() const { return listener_ ? listener_->port() : -1; }

    // Every descriptor to poll, with what to do when it is ready. While the
    // TNC's host does not keep up (`host_keeps_up` false) the far end of the
    // link is not read: TCP holds it back instead of our memory.
    using Ready = std::function<void(short revents, Ms now)>;
    void watch(std::vector<pollfd>& fds, std::vector<Ready>& ready, bool host_keeps_up = true);
    void tick(Ms now);
    Ms next_deadline() const;

    // LinkLayer.
    void attach(sim::Peer* p) override { peer_ = p; }
    void detach(sim::Peer* p, Ms now) override;
    void connect(sim::Peer* from, const std::string& to, std::vector<std::string> via,
                 Ms now) override;
    void send(sim::Peer* from, std::string_view data, Ms now) override;
    void disconnect(sim::Peer* from, Ms now) override;
    void drop(sim::Peer* p, Ms now) override;
    void unproto(sim::Peer*, const std::string&, const std::vector<std::string>&, std::string_view,
                 Ms) override {}  // no air for a beacon
    bool disconnecting(const sim::Peer*) const override;
    std::size_t queued_from(const sim::Peer*) const override;
    std::size_t hold_at(const sim::Peer*) const override { return HOLD_AT; }

  private:
    struct Caller;
    struct Link;

    void say(const std::string& line) const;
    void accept_callers(Ms now);
    void caller_ready(Caller& c, short revents, Ms now);
    void start_login(Caller& c);
    void answer(Caller& c, const std::string& text);
    void check_password(Caller& c, Ms now);
    void start_check(Caller& c, Ms now);
    void checked(long id, bool good, bool blocks, Ms now);
    // `who`: the address and callsign of the failure, for the log.
    bool count_failure(const std::string& address, Ms now, const std::string& who);
    void close_after_flush(Caller& c, Ms now);
    void refuse(Caller& c, Ms now);
    void take_call(Caller& c, Ms now);
    void close_caller(Caller& c);
    void forget_closed();

    void dial(const Partner& p, Ms now);
    void resolved(long attempt, std::optional<std::pair<sockaddr_storage, socklen_t>> where,
                  Ms now);
    void link_ready(short revents, Ms now);
    void run_script(Ms now);
    void link_up(Ms now);
    void end_link(sim::LinkEnd why, Ms now);
    void close_link();

    Shared shared_;
    std::unique_ptr<sim::Listener> listener_;
    sim::Peer* peer_ = nullptr;
    std::list<std::unique_ptr<Caller>> callers_;
    std::unique_ptr<Link> link_;
    std::optional<sim::LinkEnd> failed_call_;  // a call that failed at once, told at the next tick
    long next_id_ = 1;
};

}  // namespace sola::net
