// The ring network: its routes by breadth-first search (ties go to the
// neighbour first on the ring), the FWD.MB that follows from them, the
// traffic posted by users, the rounds of runs, and what the BBSs stored.
#include "support/ring_network.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "support/sola_dir.h"

namespace sola::e2e {

namespace {

// Builds a ring of BBSs, decides which neighbour carries mail for which BBS, drives traffic
// through it and measures what arrived and what it cost. The constructor turns the plan into
// neighbour lists, route tables and one forwarding file for each BBS. After start(),
// post_traffic() records in posted_ what the BBSs stored and takes the baselines for air bytes and
// CPU time. round() then runs all BBSs together, and run_to_quiescence() repeats it until nobody
// calls. The delivery and payload counts are worked out from posted_, so they have nothing to
// report before the posting.
constexpr int PORTS = 2;
// Without a forwarding time the console may start one run per program
// run; a time that never comes lets it start as many as the rounds need.
const char* const NEVER = "FTIME1 2401";

std::vector<std::string> ring_calls(int size) {
    std::vector<std::string> calls;
    // Index 0 gives QA1BBS and index 25 gives QZ1BBS; a larger index would run past the letters.
    for (int i = 0; i < size; ++i) calls.push_back(std::string("Q") + char('A' + i) + "1BBS");
    return calls;
}

// utime + stime of a process, in seconds.
double process_cpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may itself hold spaces or a ")", so the fields
    // are counted from the last one. If the process is gone, nothing was read and its time counts
    // as 0.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string skip;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int f = 3; f < 14; ++f) fields >> skip;
    long long utime = 0, stime = 0;
    fields >> utime >> stime;
    // The kernel counts in clock ticks: at 100 ticks a second, 200 of utime and 50 of stime make
    // 2.5 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The partner's start number in an installation's FWD.NUM (13-byte
// records: the call, then the number, each behind its length byte).
std::string fwdnum(const TempDir& dir, const std::string& partner) {
    const std::string file = dir.exists("dat/FWD.NUM") ? dir.read("dat/FWD.NUM") : "";
    // Bytes 0 to 6 of a record hold the call and bytes 7 to 12 the number. An incomplete record at
    // the end is not read.
    for (std::size_t at = 0; at + 13 <= file.size(); at += 13)
        if (dir_field(file.substr(at, 7), 0) == partner)
            return dir_field(file.substr(at + 7, 6), 0);
    return "none";
}

}  // namespace

// calls_ is declared before net_, so the calls are ready when the network is built from them. The
// links must be complete before route(), and route() must have run before fwdmb() reads the next
// hops.
RingNetwork::RingNetwork(RingPlan plan, int faster)
    : plan_(std::move(plan)), calls_(ring_calls(plan_.size)), net_(calls_, PORTS, faster) {
    neighbours_.resize(idx(plan_.size));
    const auto link = [this](int a, int b) {
        auto& na = neighbours_[idx(a)];
        // A ring of two would link 0 to 1 and then 1 to 0, and a chord may repeat a link of the
        // ring. Without this check a neighbour would get two blocks in the forwarding file.
        if (a == b || std::find(na.begin(), na.end(), b) != na.end()) return;
        na.push_back(b);
        neighbours_[idx(b)].push_back(a);
    };
    for (int i = 0; i < plan_.size; ++i) link(i, (i + 1) % plan_.size);
    for (const auto& [a, b] : plan_.chords) link(a, b);
    // The search visits neighbours in this order, so the lower index wins between routes of equal
    // length: in a plain ring of six, BBS 0 reaches BBS 3 through 1, not through 5.
    for (auto& n : neighbours_) std::sort(n.begin(), n.end());
    route();
    for (int i = 0; i < plan_.size; ++i) net_.bbs(call(i), fwdmb(i), {NEVER});
}

// Runs one breadth-first search from each BBS. The first visit to a BBS is along a shortest path,
// so its distance is set once and -1 doubles as the mark for not yet visited. next_hop_ from a BBS
// to itself stays -1, which keeps its own call out of its routing lines.
void RingNetwork::route() {
    const std::size_t n = idx(plan_.size);
    hops_.assign(n, std::vector<int>(n, -1));
    next_hop_.assign(n, std::vector<int>(n, -1));
    for (int from = 0; from < plan_.size; ++from) {
        auto& dist = hops_[idx(from)];
        auto& first = next_hop_[idx(from)];
        dist[idx(from)] = 0;
        std::deque<int> queue = {from};
        while (!queue.empty()) {
            const int at = queue.front();
            queue.pop_front();
            for (int to : neighbours_[idx(at)]) {
                if (dist[idx(to)] >= 0) continue;
                dist[idx(to)] = dist[idx(at)] + 1;
                // A direct neighbour is its own first hop; a BBS further out inherits the first
                // hop of the one it was reached from.
                first[idx(to)] = at == from ? to : first[idx(at)];
                queue.push_back(to);
            }
        }
    }
}

// Each neighbour gets one block, with bulletins and the calls of the BBSs routed through it. In a
// plain ring of six, QA1BBS lists QB1BBS, QC1BBS and QD1BBS under QB1BBS, and QE1BBS and QF1BBS
// under QF1BBS.
std::string RingNetwork::fwdmb(int i) const {
    std::string mb;
    for (int j : neighbours_[idx(i)]) {
        mb += "F1 0023 " + call(j) + "\r\nC " + call(j) + "-2\r\nR CONNECTED\r\n@BULL\r\n";
        for (int d = 0; d < plan_.size; ++d)
            if (next_hop_[idx(i)][idx(d)] == j) mb += "@" + call(d) + "\r\n";
        mb += "***EOF\r\n";
    }
    return mb;
}

void RingNetwork::start() {
    for (const auto& b : net_.all()) b->start();
}

std::vector<RingNetwork::Posted> RingNetwork::post(int at, const std::vector<Posting>& postings) {
    std::vector<Posted> posted;
    const std::string user = std::string("Q") + char('A' + at) + "2USR";
    for (const Posting& p : postings) {
        std::string text = "Text of " + p.subject;
        for (int l = 1; l < plan_.text_lines; ++l)
            text += "\r\nLine " + std::to_string(l) + " of " + p.subject + ", to fill the message.";
        const std::string number = post_message(bbs(at), user, p.sline, p.subject, text);
        bool found = false;
        // The identifier and size are taken from the stored record rather than from the posting,
        // since private postings name no identifier. A message that is not found fails the test
        // and stays out of posted_, so the delivery counts do not expect it.
        for (const StoredMessage& m : stored_messages(bbs(at).dir()))
            if (m.number == number && !found) {
                posted.push_back({at, p.home, m.bid, std::stoll(m.size)});
                found = true;
            }
        if (!found)
            ADD_FAILURE() << "no message " << number << " at " << call(at) << " for " << p.sline;
    }
    return posted;
}

void RingNetwork::post_traffic() {
    std::vector<std::vector<Posting>> postings(idx(plan_.size));
    for (int i = 0; i < plan_.size; ++i) {
        for (int k = 1; k <= plan_.bulletins_per_bbs; ++k) {
            const std::string bid = std::string(1, char('A' + i)) + std::to_string(k) + "_RING";
            postings[idx(i)].push_back({"SB ALL @ WW $" + bid, "Bulletin " + bid, -1});
        }
        for (int offset : plan_.private_offsets) {
            // The modulo wraps round the ring: with size 6 and offset 3, BBS 4 writes to BBS 1.
            const int home = (i + offset) % plan_.size;
            postings[idx(i)].push_back(
                {std::string("SP Q") + char('A' + home) + "3USR @ " + call(home),
                 "Mail from " + call(i) + " to " + call(home), home});
        }
    }
    if (plan_.twin_bulletin) {
        twin_bid_ = "TWIN_RING";
        for (int i : {0, plan_.size / 2})
            postings[idx(i)].push_back({"SB ALL @ WW $" + twin_bid_, "Twin from " + call(i), -1});
    }
    std::vector<std::future<std::vector<Posted>>> done;
    // Each task works on its own BBS and its own entry of postings, which is not changed any more.
    // The results are gathered below by this thread alone, in ring order, so posted_ needs no
    // lock.
    for (int i = 0; i < plan_.size; ++i)
        done.push_back(std::async(std::launch::async,
                                  [this, i, &postings] { return post(i, postings[idx(i)]); }));
    for (auto& d : done) {
        const std::vector<Posted> posted = d.get();
        posted_.insert(posted_.end(), posted.begin(), posted.end());
    }
    // Taken only after every posting task has finished, so that the cost of the users' sessions is
    // left out of air_bytes() and cpu_seconds().
    posting_air_bytes_ = air_total();
    posting_cpu_seconds_ = cpu_total();
}

RoundResult RingNetwork::round(const std::vector<LinkCut>& cuts) {
    for (const LinkCut& c : cuts)
        net_.sim().control("FAULT " + bbs(c.bbs).tnc_call(c.port) + " DROPAFTER " +
                           std::to_string(c.after_bytes));
    // What a TNC received keeps growing from round to round. These lengths, noted before the runs
    // start, let the counts below look only at what this round added.
    std::vector<std::size_t> sent1, sent2;
    std::vector<BbsFixture*> all;
    for (int i = 0; i < plan_.size; ++i) {
        sent1.push_back(bbs(i).tnc_received(1).size());
        sent2.push_back(bbs(i).tnc_received(2).size());
        all.push_back(&bbs(i));
    }
    start_forwarding(all);
    // A run refuses callers on its port from start to end; the console
    // shows the end only while it follows the port, and it follows the
    // port of each new login.
    RoundResult r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(plan_.round_ms);
    const auto left = [&end] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long>(ms.count(), 1));
    };
    // The simulator answers a control line within a minute: wait in parts.
    const auto sent = [&](int i, const std::string& text) {
        for (;;) {
            // One deadline covers the waits for all BBSs. With 70 seconds left the parts are 30,
            // 30 and about 10 seconds. Past the deadline left() stays at 1, so part equals it and
            // the loop ends after one last short try.
            const int part = std::min(left(), 30000);
            if (bbs(i).tnc_wait(1, text, part)) return true;
            if (part == left()) return false;
        }
    };
    for (int i = 0; i < plan_.size; ++i) {
        if (!sent(i, "CONOK OFF\r") || !sent(i, "CONOK ON\r")) {
            r.all_ended = false;
            const std::string& out = bbs(i).server().out();
            const std::string tnc = bbs(i).tnc_received(1);
            ADD_FAILURE() << call(i) << "'s run did not end; the end of its console:\n"
                          << out.substr(out.size() - std::min<std::size_t>(out.size(), 4000))
                          << "\nand of what its TNC got:\n"
                          << tnc.substr(tnc.size() - std::min<std::size_t>(tnc.size(), 1000));
        }
    }
    // The cuts belong to this round only; left in place, they would break links in the next one
    // too.
    for (const LinkCut& c : cuts)
        net_.sim().control("FAULT " + bbs(c.bbs).tnc_call(c.port) + " NONE");
    for (int i = 0; i < plan_.size; ++i) {
        const std::string out1 = bbs(i).tnc_received(1).substr(sent1[idx(i)]);
        const std::string out2 = bbs(i).tnc_received(2).substr(sent2[idx(i)]);
        // The literal is in two pieces because C is a hexadecimal digit and would otherwise be
        // read as part of the escape before it.
        r.calls += static_cast<int>(occurrences(out1,
                                                "\x03"
                                                "C "));
        r.proposals += static_cast<int>(occurrences(out1, "FB ") + occurrences(out2, "FB "));
    }
    rounds_.push_back(r);
    return r;
}

// The quiet round counts towards max_rounds but not towards the result: calls in rounds 0 to 2 and
// none in round 3 return 3, which needs max_rounds of at least 4. A round whose runs did not all
// end also gives -1, at once.
int RingNetwork::run_to_quiescence(int max_rounds, const std::vector<std::vector<LinkCut>>& cuts) {
    for (int k = 0; k < max_rounds; ++k) {
        const RoundResult r = round(idx(k) < cuts.size() ? cuts[idx(k)] : std::vector<LinkCut>{});
        if (!r.all_ended) return -1;
        if (r.calls == 0) return k;
    }
    return -1;
}

std::vector<std::string> RingNetwork::settled_tncs(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::vector<std::string> busy;
        for (int i = 0; i < plan_.size; ++i)
            for (int p = 1; p <= PORTS; ++p) {
                const std::string state = net_.sim().control("STATE " + bbs(i).tnc_call(p));
                if (state.find("mode=command link=-") == std::string::npos)
                    busy.push_back(bbs(i).tnc_call(p) + ": " + state);
            }
        // The deadline is looked at after a full pass, so even a timeout of 0 asks every TNC once,
        // and the list returned describes the latest pass.
        if (busy.empty() || std::chrono::steady_clock::now() > end) return busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void RingNetwork::each_arrival(
    const std::function<void(const Posted&, int, std::size_t, const std::string&)>& seen) const {
    std::vector<std::vector<StoredMessage>> stored;
    for (const auto& b : net_.all()) stored.push_back(stored_messages(b->dir()));
    std::vector<std::string> checked;
    for (const Posted& p : posted_) {
        // The twin bulletin has two entries in posted_ with one identifier; only the first is
        // followed, or each of its places would be counted twice.
        if (std::find(checked.begin(), checked.end(), p.bid) != checked.end()) continue;
        checked.push_back(p.bid);
        for (int i = 0; i < plan_.size; ++i) {
            // A private message's copies away from home may stay live: one
            // that the next BBS refused as known, after a link lost before
            // the sender marked it, is kept as refused.
            if (p.home >= 0 && p.home != i) continue;
            std::size_t live = 0;
            std::string paths;
            for (const StoredMessage& m : stored[idx(i)])
                if (m.bid == p.bid && !m.killed) {
                    ++live;
                    paths += " [" + m.fwdpath + "]";
                }
            seen(p, i, live, paths);
        }
    }
}

std::vector<std::string> RingNetwork::delivery_faults() const {
    std::vector<std::string> faults;
    each_arrival([&](const Posted& p, int i, std::size_t live, const std::string& paths) {
        if (live == 1) return;
        std::string fault = p.bid + (p.home < 0 ? " (bulletin)" : " (private)") + " at " + call(i) +
                            ": " + std::to_string(live) + " live copies" + paths;
        if (p.home >= 0 && live == 0) fault += "; on its way:" + whereabouts(p);
        faults.push_back(fault);
    });
    return faults;
}

std::string RingNetwork::whereabouts(const Posted& p) const {
    std::string out;
    for (int j = 0; j < plan_.size; ++j)
        for (const StoredMessage& m : stored_messages(net_.all()[idx(j)]->dir())) {
            if (m.bid != p.bid) continue;
            const std::string next = call(next_hop_[idx(j)][idx(p.home)]);
            out += " " + call(j) + " #" + m.number + (m.killed ? " killed" : " live") + " [" +
                   m.fwdpath + "] (" + next + " starts at " +
                   fwdnum(net_.all()[idx(j)]->dir(), next) + ")";
        }
    return out;
}

// Each place falls into exactly one of missing, once and doubled. With the plan's defaults, 12
// bulletins and the twin at six BBSs make 78 bulletin places, and the private mail makes 6.
RingNetwork::DeliveryCount RingNetwork::delivery(bool private_mail) const {
    DeliveryCount c;
    each_arrival([&](const Posted& p, int, std::size_t live, const std::string&) {
        if ((p.home >= 0) != private_mail) return;
        ++c.places;
        if (live == 0) ++c.missing;
        if (live == 1) ++c.once;
        if (live > 1) ++c.doubled;
    });
    return c;
}

RingNetwork::DeliveryCount RingNetwork::private_delivery() const {
    return delivery(true);
}

RingNetwork::DeliveryCount RingNetwork::bulletin_delivery() const {
    return delivery(false);
}

long long RingNetwork::payload_bytes() const {
    long long bytes = 0;
    for (const Posted& p : posted_) {
        if (p.home >= 0) {
            bytes += p.size * hops(p.at, p.home);
        } else {
            // The twin's two entries share the BBSs that had to get it.
            const bool twin = p.bid == twin_bid_;
            // For a twin of 300 bytes on a ring of six, four BBSs lacked it: each entry adds 300 *
            // 4 / 2 = 600, together 1200. An ordinary bulletin of that size adds 300 * 5 = 1500.
            bytes += p.size * (twin ? plan_.size - 2 : plan_.size - 1) / (twin ? 2 : 1);
        }
    }
    return bytes;
}

long long RingNetwork::air_total() {
    const std::string answer = net_.sim().control("AIRBYTES");
    return answer.starts_with("OK ") ? std::stoll(answer.substr(3)) : -1;
}

// A process whose stat entry is gone adds 0, so this has to be read while the servers and the
// simulator still run.
double RingNetwork::cpu_total() {
    double s = process_cpu(net_.sim().process().pid());
    for (const auto& b : net_.all()) s += process_cpu(b->server().pid());
    return s;
}

long long RingNetwork::air_bytes() {
    return air_total() - posting_air_bytes_;
}

double RingNetwork::cpu_seconds() {
    return cpu_total() - posting_cpu_seconds_;
}

}  // namespace sola::e2e
