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
#include "sim/link_layer.h"

namespace sola::sim {

class Radio : public LinkLayer {
  public:
    // How long an unanswered connect keeps trying before "retry count
    // exceeded" (a real TNC takes RETRY x FRACK, often half a minute).
    Ms retry_ms = 4000;

    void attach(Peer* p) override;
    void detach(Peer* p, Ms now) override;
    Peer* find(const std::string& call) const;

    void connect(Peer* from, const std::string& to, std::vector<std::string> via, Ms now) override;
    void send(Peer* from, std::string_view data, Ms now) override;
    void disconnect(Peer* from, Ms now) override;
    // The other end of a dropped link sees the retries run out.
    void drop(Peer* p, Ms now) override;

    void unproto(Peer* from, const std::string& to, const std::vector<std::string>& via,
                 std::string_view text, Ms now) override;
    // Every unconnected frame sent, "FROM>TO[,VIA...]:" and its text.
    const std::vector<std::string>& heard() const { return heard_; }

    bool linked(const Peer* p) const;
    bool connecting(const Peer* p) const;
    bool disconnecting(const Peer* p) const override;
    std::size_t queued_from(const Peer* p) const override;
    // Every byte delivered over any link since the start, both ways.
    long long carried_total() const { return carried_total_; }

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
    std::vector<std::string> heard_;
    long long carried_total_ = 0;
};

}  // namespace sola::sim
