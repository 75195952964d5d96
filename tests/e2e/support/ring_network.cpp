// The ring network: its routes by breadth-first search (ties go to the
// neighbour first on the ring), the FWD.MB that follows from them, the
// traffic posted by users, the rounds of runs, and what the BBSs stored.
#include "support/ring_network.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/sola_dir.h"

namespace sola::e2e {

namespace {

constexpr int PORTS = 2;
// Without a forwarding time the console may start one run per program
// run; a time that never comes lets it start as many as the rounds need.
const char* const NEVER = "FTIME1 2401";

std::vector<std::string> ring_calls(int size) {
    std::vector<std::string> calls;
    for (int i = 0; i < size; ++i) calls.push_back(std::string("Q") + char('A' + i) + "1BBS");
    return calls;
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// utime + stime of a process, in seconds.
double process_cpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string skip;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int f = 3; f < 14; ++f) fields >> skip;
    long long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

RingNetwork::RingNetwork(RingPlan plan, int faster)
    : plan_(std::move(plan)), calls_(ring_calls(plan_.size)), net_(calls_, PORTS, faster) {
    neighbours_.resize(idx(plan_.size));
    const auto link = [this](int a, int b) {
        auto& na = neighbours_[idx(a)];
        if (a == b || std::find(na.begin(), na.end(), b) != na.end()) return;
        na.push_back(b);
        neighbours_[idx(b)].push_back(a);
    };
    for (int i = 0; i < plan_.size; ++i) link(i, (i + 1) % plan_.size);
    for (const auto& [a, b] : plan_.chords) link(a, b);
    for (auto& n : neighbours_) std::sort(n.begin(), n.end());
    route();
    for (int i = 0; i < plan_.size; ++i) net_.bbs(call(i), fwdmb(i), {NEVER});
}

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
                first[idx(to)] = at == from ? to : first[idx(at)];
                queue.push_back(to);
            }
        }
    }
}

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

void RingNetwork::post(int at, const std::string& sline, const std::string& subject, int home) {
    std::string text = "Text of " + subject;
    for (int l = 1; l < plan_.text_lines; ++l)
        text += "\r\nLine " + std::to_string(l) + " of " + subject + ", to fill the message.";
    const std::string number =
        post_message(bbs(at), std::string("Q") + char('A' + at) + "2USR", sline, subject, text);
    for (const StoredMessage& m : stored_messages(bbs(at).dir()))
        if (m.number == number) {
            posted_.push_back({at, home, m.bid, std::stoll(m.size)});
            return;
        }
    ADD_FAILURE() << "no message " << number << " at " << call(at) << " for " << sline;
}

void RingNetwork::post_traffic() {
    for (int i = 0; i < plan_.size; ++i) {
        for (int k = 1; k <= plan_.bulletins_per_bbs; ++k) {
            const std::string bid = std::string(1, char('A' + i)) + std::to_string(k) + "_RING";
            post(i, "SB ALL @ WW $" + bid, "Bulletin " + bid, -1);
        }
        for (int offset : plan_.private_offsets) {
            const int home = (i + offset) % plan_.size;
            post(i, std::string("SP Q") + char('A' + home) + "3USR @ " + call(home),
                 "Mail from " + call(i) + " to " + call(home), home);
        }
    }
    if (plan_.twin_bulletin) {
        twin_bid_ = "TWIN_RING";
        post(0, "SB ALL @ WW $" + twin_bid_, "Twin from " + call(0), -1);
        post(plan_.size / 2, "SB ALL @ WW $" + twin_bid_, "Twin from " + call(plan_.size / 2), -1);
    }
}

RoundResult RingNetwork::round(const std::vector<LinkCut>& cuts) {
    for (const LinkCut& c : cuts)
        net_.sim().control("FAULT " + bbs(c.bbs).tnc_call(c.port) + " DROPAFTER " +
                           std::to_string(c.after_bytes));
    std::vector<std::size_t> ends, sent1, sent2;
    for (int i = 0; i < plan_.size; ++i) {
        ends.push_back(forwarding_ends(bbs(i)));
        sent1.push_back(bbs(i).tnc_received(1).size());
        sent2.push_back(bbs(i).tnc_received(2).size());
    }
    // The port's idle turn before a console start (see start_forwarding)
    // is given once for all.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < plan_.size; ++i)
        bbs(i).server().write_stdin(
            "\x02\x06"
            "1\r");
    RoundResult r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(plan_.round_ms);
    for (int i = 0; i < plan_.size; ++i) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (!wait_forwarding(bbs(i), ends[idx(i)],
                             static_cast<int>(std::max<long>(left.count(), 1)))) {
            r.all_ended = false;
            const std::string& out = bbs(i).server().out();
            ADD_FAILURE() << call(i) << "'s run did not end; the end of its console:\n"
                          << out.substr(out.size() - std::min<std::size_t>(out.size(), 4000));
        }
    }
    for (const LinkCut& c : cuts)
        net_.sim().control("FAULT " + bbs(c.bbs).tnc_call(c.port) + " NONE");
    for (int i = 0; i < plan_.size; ++i) {
        const std::string out1 = bbs(i).tnc_received(1).substr(sent1[idx(i)]);
        const std::string out2 = bbs(i).tnc_received(2).substr(sent2[idx(i)]);
        r.calls += static_cast<int>(occurrences(out1, "\rC Q") + out1.starts_with("C Q"));
        r.proposals += static_cast<int>(occurrences(out1, "FB ") + occurrences(out2, "FB "));
    }
    return r;
}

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
        if (busy.empty() || std::chrono::steady_clock::now() > end) return busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<std::string> RingNetwork::delivery_faults() const {
    std::vector<std::string> faults;
    std::vector<std::vector<StoredMessage>> stored;
    for (const auto& b : net_.all()) stored.push_back(stored_messages(b->dir()));
    std::vector<std::string> checked;
    for (const Posted& p : posted_) {
        if (std::find(checked.begin(), checked.end(), p.bid) != checked.end()) continue;
        checked.push_back(p.bid);
        for (int i = 0; i < plan_.size; ++i) {
            std::size_t live = 0;
            for (const StoredMessage& m : stored[idx(i)]) live += m.bid == p.bid && !m.killed;
            const std::size_t want = p.home < 0 || p.home == i ? 1 : 0;
            if (live != want)
                faults.push_back(p.bid + (p.home < 0 ? " (bulletin)" : " (private)") + " at " +
                                 call(i) + ": " + std::to_string(live) + " live, not " +
                                 std::to_string(want));
        }
    }
    return faults;
}

long long RingNetwork::payload_bytes() const {
    long long bytes = 0;
    for (const Posted& p : posted_) {
        if (p.home >= 0) {
            bytes += p.size * hops(p.at, p.home);
        } else {
            // The twin's two entries share the BBSs that had to get it.
            const bool twin = p.bid == twin_bid_;
            bytes += p.size * (twin ? plan_.size - 2 : plan_.size - 1) / (twin ? 2 : 1);
        }
    }
    return bytes;
}

long long RingNetwork::air_bytes() {
    const std::string answer = net_.sim().control("AIRBYTES");
    return answer.starts_with("OK ") ? std::stoll(answer.substr(3)) : -1;
}

double RingNetwork::cpu_seconds() {
    double s = process_cpu(net_.sim().process().pid());
    for (const auto& b : net_.all()) s += process_cpu(b->server().pid());
    return s;
}

}  // namespace sola::e2e
