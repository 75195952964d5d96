// The air between simulated stations. There is no AX.25 here: a station
// connects to another by callsign and the two exchange bytes over a link,
// paced at the slower end's speed when one is set. What a real channel does
// to a connect (an answer, a refusal, nothing at all) is reduced to the
// outcomes a TNC reports, and every outcome is delivered on the next tick so
// that no peer is called back while it is still handling its own request.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/clock.h"

namespace sola::sim {

// How a link ended, as the TNC tells its host.
enum class LinkEnd { Disconnected, Busy, RetryExceeded };

// One station on the air: a simulated TNC or a caller.
class Peer {
  public:
    enum class Answer { Accept, Busy, Silent };

    virtual ~Peer() = default;
    virtual std::string callsign() const = 0;
    // An incoming connect request from `from`.
    virtual Answer answer(const std::string& from) = 0;
    virtual void link_up(const std::string& remote, const std::vector<std::string>& via,
                         Ms now) = 0;
    virtual void link_down(LinkEnd why, Ms now) = 0;
    virtual void receive(std::string_view data, Ms now) = 0;
    // Link speed in bytes per second; 0 is unlimited.
    virtual long bytes_per_second() const { return 0; }
    // A fault: the link fails after this many bytes have crossed it; 0 never.
    virtual long drop_after() const { return 0; }
};

class Radio {
  public:
    // How long an unanswered connect keeps trying before "retry count
    // exceeded" (a real TNC takes RETRY x FRACK, often half a minute).
    Ms retry_ms = 4000;

    void attach(Peer* p);
    // The peer leaves the air: its link fails for the other end, and the
    // leaving peer is told nothing.
    void detach(Peer* p, Ms now);
    Peer* find(const std::string& call) const;

    void connect(Peer* from, const std::string& to, std::vector<std::string> via, Ms now);
    void send(Peer* from, std::string_view data, Ms now);
    // An orderly disconnect: the link ends once what `from` has queued has
    // been delivered. A second request, or one while connecting, ends it at
    // once.
    void disconnect(Peer* from, Ms now);
    // A sudden loss (restart, power off): the other end sees the retries
    // run out, `p` is told nothing.
    void drop(Peer* p, Ms now);

    bool linked(const Peer* p) const;
    bool connecting(const Peer* p) const;
    bool disconnecting(const Peer* p) const;
    std::size_t queued_from(const Peer* p) const;

    // Delivers paced bytes and due outcomes.
    void tick(Ms now);
    Ms next_deadline() const;

  private:
    struct Direction {
        std::string pending;
        double budget = 0;
        Ms last = 0;
    };
    struct Link {
        Peer* a = nullptr;
        Peer* b = nullptr;
        Direction ab, ba;
        long carried = 0;
        Peer* closing = nullptr;  // who asked to disconnect
    };
    struct Call {
        Peer* from = nullptr;
        std::string to;
        std::vector<std::string> via;
        Ms due = 0;  // when the outcome is delivered
        bool silent = false;
    };

    Link* link_of(const Peer* p);
    const Link* link_of(const Peer* p) const;
    void end_link(Link* l, LinkEnd why_a, LinkEnd why_b, Ms now, Peer* quiet);
    void pump(Link& l, Direction& d, Peer* to, Ms now);
    long rate(const Link& l) const;
    long limit(const Link& l) const;
    void settle_calls(Ms now);

    std::vector<Peer*> peers_;
    std::deque<std::unique_ptr<Link>> links_;
    std::vector<Call> calls_;
};

}  // namespace sola::sim
