// A ring of real BBSs with chords across it, for the flooding scenarios of
// a test and of a benchmark: every BBS calls each of its neighbours on the
// neighbour's second port (so that calls out on port 1 and calls in meet
// on one BBS at once), floods bulletins to all ("@BULL") and routes private
// mail towards its home BBS hop by hop along a shortest path ("@CALL" lines
// for the BBSs behind each neighbour). Traffic is posted by users; rounds
// start a run on every BBS together, optionally with links that fail after
// a number of bytes, until a round in which no BBS finds anything to offer.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/bbs_network.h"

namespace sola::e2e {

struct RingPlan {
    int size = 6;                             // BBSs on the ring, at most 26
    std::vector<std::pair<int, int>> chords;  // more links, by index on the ring
    int bulletins_per_bbs = 2;
    // Private mail from every BBS i to the BBS (i + offset) mod size, one
    // message for each offset.
    std::vector<int> private_offsets = {3};
    // One more bulletin entered at BBS 0 and at BBS size / 2 with the same
    // identifier.
    bool twin_bulletin = true;
    int text_lines = 1;     // lines of text in every message
    int round_ms = 120000;  // how long the runs of one round may take, in real time
};

// A link that fails in one round: links of this BBS's TNC on this port
// break once they have carried this many bytes.
struct LinkCut {
    int bbs = 0;
    int port = 1;
    int after_bytes = 600;
};

struct RoundResult {
    int calls = 0;      // connects the BBSs sent their TNCs
    int proposals = 0;  // "FB " lines sent, on all ports
    bool all_ended = true;
};

class RingNetwork {
  public:
    RingNetwork(RingPlan plan, int faster);

    // Starts every server.
    void start();
    // Posts the plan's traffic through the BBSs' users, on all BBSs at once.
    void post_traffic();
    // Starts a run on every BBS together, with these links failing, and
    // waits until every run has ended, at most the plan's round_ms for all.
    RoundResult round(const std::vector<LinkCut>& cuts = {});
    // Rounds until one sends no connect at all; the rounds it took with
    // traffic, or -1 when max_rounds passed. cuts[k] applies to round k.
    int run_to_quiescence(int max_rounds, const std::vector<std::vector<LinkCut>>& cuts = {});
    // What each round so far did.
    const std::vector<RoundResult>& rounds() const { return rounds_; }
    // Waits until every TNC is back in command mode without a link; the
    // TNCs that are not.
    std::vector<std::string> settled_tncs(int timeout_ms);
    // Every fault of delivery: a bulletin missing or doubled on a BBS, a
    // private message missing or doubled at its home BBS.
    std::vector<std::string> delivery_faults() const;
    // The live copies where messages had to arrive, counted: each private
    // message at its home BBS, each bulletin at every BBS.
    struct DeliveryCount {
        int places = 0;  // message and BBS pairs
        int once = 0;
        int missing = 0;
        int doubled = 0;  // two copies or more
    };
    DeliveryCount private_delivery() const;
    DeliveryCount bulletin_delivery() const;

    // Bytes that had to arrive: each bulletin's text on every BBS that
    // lacked it, each private text once per hop of its route.
    long long payload_bytes() const;
    // What the air carried since the traffic was posted.
    long long air_bytes();
    // CPU seconds the servers and the simulator used together since the
    // traffic was posted.
    double cpu_seconds();

    const std::string& call(int i) const { return calls_[static_cast<std::size_t>(i)]; }
    BbsFixture& bbs(int i) { return *net_.all()[static_cast<std::size_t>(i)]; }
    int hops(int from, int to) const { return hops_[idx(from)][idx(to)]; }

  private:
    struct Posted {
        int at;
        int home;  // -1 for a bulletin
        std::string bid;
        long long size = 0;
    };

    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }
    // Calls seen for each message (each twin bulletin once) at each BBS
    // where it had to arrive, with its live copies and their paths.
    void each_arrival(const std::function<void(const Posted&, int bbs, std::size_t live,
                                               const std::string& paths)>& seen) const;
    DeliveryCount delivery(bool private_mail) const;
    // Where a private message's copies are: each BBS's record, killed or
    // live, its path, and where that BBS's next hop's search starts.
    std::string whereabouts(const Posted& p) const;
    void route();
    long long air_total();
    double cpu_total();
    std::string fwdmb(int i) const;
    struct Posting {
        std::string sline, subject;
        int home;
    };
    // The messages one BBS's users post, in order.
    std::vector<Posted> post(int at, const std::vector<Posting>& postings);

    RingPlan plan_;
    std::vector<std::string> calls_;
    std::vector<std::vector<int>> neighbours_;
    std::vector<std::vector<int>> hops_;      // [from][to]
    std::vector<std::vector<int>> next_hop_;  // [from][to], -1 for itself
    Network net_;
    std::vector<Posted> posted_;
    std::string twin_bid_;
    std::vector<RoundResult> rounds_;
    long long posting_air_bytes_ = 0;
    double posting_cpu_seconds_ = 0;
};

}  // namespace sola::e2e
