// Links between simulated stations: connect outcomes, paced delivery and
// the drop-after-N-bytes fault.
#include "sim/radio.h"

#include <algorithm>
#include <cmath>

namespace sola::sim {

// Carries bytes between attached peers and turns connect requests into outcomes. connect and send
// only queue work; tick settles the calls that are due, which may create links, then moves bytes
// both ways on each link and ends those that reached their byte limit or finished closing. Peers
// are called back in the middle of this and may change the link and call lists, so work is copied
// or detached from the lists before a callback. Peers are held as plain pointers and must detach
// before they are destroyed.
void Radio::attach(Peer* p) {
    peers_.push_back(p);
}

void Radio::detach(Peer* p, Ms now) {
    drop(p, now);
    std::erase(peers_, p);
    std::erase_if(calls_, [&](const Call& c) { return c.from == p; });
}

Peer* Radio::find(const std::string& call) const {
    for (Peer* p : peers_) {
        if (p->callsign() == call) return p;
    }
    return nullptr;
}

Radio::Link* Radio::link_of(const Peer* p) {
    for (auto& l : links_) {
        if (l->a == p || l->b == p) return l.get();
    }
    return nullptr;
}

const Radio::Link* Radio::link_of(const Peer* p) const {
    for (const auto& l : links_) {
        if (l->a == p || l->b == p) return l.get();
    }
    return nullptr;
}

bool Radio::linked(const Peer* p) const {
    return link_of(p) != nullptr;
}

bool Radio::connecting(const Peer* p) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return c.from == p; });
}

bool Radio::disconnecting(const Peer* p) const {
    const Link* l = link_of(p);
    return l != nullptr && l->closing != nullptr;
}

std::size_t Radio::queued_from(const Peer* p) const {
    const Link* l = link_of(p);
    if (l == nullptr) return 0;
    // ab holds what a sent to b, and ba the reverse, so the sender's end selects the queue.
    return l->a == p ? l->ab.pending.size() : l->ba.pending.size();
}

void Radio::connect(Peer* from, const std::string& to, std::vector<std::string> via, Ms now) {
    // A second request is ignored without a callback while the peer has a link or a call under
    // way.
    if (linked(from) || connecting(from)) return;
    calls_.push_back(Call{from, to, std::move(via), now, false});
}

void Radio::send(Peer* from, std::string_view data, Ms now) {
    Link* l = link_of(from);
    if (l == nullptr || data.empty()) return;
    Direction& d = l->a == from ? l->ab : l->ba;
    // Pacing restarts when an empty queue gets data. Otherwise idle time would count as earned
    // budget: two quiet seconds at 1000 bytes per second would let 2000 bytes through at once.
    if (d.pending.empty()) {
        d.last = now;
        d.budget = 0;
    }
    d.pending += data;
}

void Radio::disconnect(Peer* from, Ms now) {
    for (auto it = calls_.begin(); it != calls_.end(); ++it) {
        if (it->from == from) {
            // The call is erased before the callback, which may change calls_; the iterator is not
            // used afterwards.
            calls_.erase(it);
            from->link_down(LinkEnd::Disconnected, now);
            return;
        }
    }
    Link* l = link_of(from);
    if (l == nullptr) return;
    // A second request, from either end, stops waiting for the queue and ends the link now,
    // discarding undelivered bytes.
    if (l->closing != nullptr) {
        end_link(l, LinkEnd::Disconnected, LinkEnd::Disconnected, now, nullptr);
        return;
    }
    // The link stays up until tick finds this peer's outgoing queue empty, so what it sent before
    // disconnecting still arrives.
    l->closing = from;
}

void Radio::unproto(Peer* from, const std::string& to, const std::vector<std::string>& via,
                    std::string_view text, Ms) {
    std::string head = from->callsign() + ">" + to;
    for (const std::string& d : via) head += "," + d;
    heard_.push_back(head + ":" + std::string(text));
}

void Radio::drop(Peer* p, Ms now) {
    std::erase_if(calls_, [&](const Call& c) { return c.from == p; });
    // p is passed as the quiet end: it gets no link_down for its link, nor for the calls erased
    // above.
    if (Link* l = link_of(p)) end_link(l, LinkEnd::RetryExceeded, LinkEnd::RetryExceeded, now, p);
}

void Radio::end_link(Link* l, LinkEnd why_a, LinkEnd why_b, Ms now, Peer* quiet) {
    Peer* a = l->a;
    Peer* b = l->b;
    // Erasing destroys the Link, so both ends were copied first. It is gone before the callbacks
    // run, so a peer that looks up its link from link_down no longer finds this one.
    std::erase_if(links_, [&](const auto& x) { return x.get() == l; });
    if (a != quiet) a->link_down(why_a, now);
    if (b != quiet) b->link_down(why_b, now);
}

long Radio::rate(const Link& l) const {
    const long ra = l.a->bytes_per_second();
    const long rb = l.b->bytes_per_second();
    // Zero or less means that end sets no speed. Ends at 1200 and 300 give 300, 1200 and 0 give
    // 1200, and two unset ends give a value that pump takes as unpaced.
    if (ra <= 0) return rb;
    if (rb <= 0) return ra;
    return std::min(ra, rb);
}

long Radio::limit(const Link& l) const {
    const long da = l.a->drop_after();
    const long db = l.b->drop_after();
    if (da <= 0) return db;
    if (db <= 0) return da;
    return std::min(da, db);
}

void Radio::pump(Link& l, Direction& d, Peer* to, Ms now) {
    if (d.pending.empty()) return;
    std::size_t n = d.pending.size();
    if (const long r = rate(l); r > 0) {
        // Elapsed time earns budget in bytes, and only whole bytes are spent. At 100 bytes per
        // second, 15 ms earns 1.5: one byte goes out and 0.5 is kept for the next tick, so short
        // ticks lose nothing to rounding.
        d.budget += static_cast<double>(now - d.last) * static_cast<double>(r) / 1000.0;
        d.last = now;
        n = std::min(n, static_cast<std::size_t>(std::floor(d.budget)));
        d.budget -= static_cast<double>(n);
    }
    if (const long lim = limit(l); lim > 0) {
        // carried counts both directions together. With a limit of 100 and 90 carried, at most 10
        // more bytes pass.
        n = std::min(n, static_cast<std::size_t>(std::max(0L, lim - l.carried)));
    }
    if (n == 0) return;
    // The bytes leave the queue and the counters are updated before receive, because the peer may
    // end the link there and destroy both l and d.
    const std::string chunk = d.pending.substr(0, n);
    d.pending.erase(0, n);
    l.carried += static_cast<long>(n);
    carried_total_ += static_cast<long long>(n);
    to->receive(chunk, now);
}

void Radio::settle_calls(Ms now) {
    // Due calls are moved out first, so callbacks and requeued calls can change calls_ without
    // disturbing this loop.
    std::vector<Call> due;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
    for (Call& c : due) {
        if (c.silent) {
            c.from->link_down(LinkEnd::RetryExceeded, now);
            continue;
        }
        Peer* target = find(c.to);
        // An unknown callsign, or the caller's own, is treated like a station that never answers.
        const Peer::Answer answer = target == nullptr || target == c.from
                                        ? Peer::Answer::Silent
                                        : target->answer(c.from->callsign());
        if (answer == Peer::Answer::Busy) {
            c.from->link_down(LinkEnd::Busy, now);
        } else if (answer == Peer::Answer::Silent) {
            // The call is queued again for the end of the retry time. With retry_ms at 4000, a
            // call settled at 1000 fails at 5000, without the target being asked again.
            c.due = now + retry_ms;
            c.silent = true;
            calls_.push_back(std::move(c));
        } else {
            auto l = std::make_unique<Link>();
            l->a = c.from;
            l->b = target;
            // The link is listed before either link_up, so a peer can already send from that
            // callback.
            links_.push_back(std::move(l));
            // The called station sees the path reversed: out via A,B is back via B,A.
            std::vector<std::string> back(c.via.rbegin(), c.via.rend());
            c.from->link_up(c.to, c.via, now);
            target->link_up(c.from->callsign(), back, now);
        }
    }
}

void Radio::tick(Ms now) {
    settle_calls(now);
    // Callbacks may add or remove links, so the loop walks a copy of the pointers. alive compares
    // addresses without dereferencing and is asked again after each pump; links added meanwhile
    // wait for the next tick.
    std::vector<Link*> snapshot;
    for (auto& l : links_) snapshot.push_back(l.get());
    auto alive = [&](Link* l) {
        return std::any_of(links_.begin(), links_.end(),
                           [&](const auto& x) { return x.get() == l; });
    };
    for (Link* l : snapshot) {
        if (!alive(l)) continue;
        pump(*l, l->ab, l->b, now);
        if (!alive(l)) continue;
        pump(*l, l->ba, l->a, now);
        if (!alive(l)) continue;
        if (const long lim = limit(*l); lim > 0 && l->carried >= lim) {
            end_link(l, LinkEnd::RetryExceeded, LinkEnd::RetryExceeded, now, nullptr);
            continue;
        }
        if (l->closing != nullptr) {
            const Direction& d = l->closing == l->a ? l->ab : l->ba;
            if (d.pending.empty())
                end_link(l, LinkEnd::Disconnected, LinkEnd::Disconnected, now, nullptr);
        }
    }
}

Ms Radio::next_deadline() const {
    Ms next = NEVER;
    for (const Call& c : calls_) next = std::min(next, c.due);
    for (const auto& l : links_) {
        const long r = rate(*l);
        for (const Direction* d : {&l->ab, &l->ba}) {
            if (d->pending.empty()) continue;
            if (r <= 0) return 0;
            // Time until the fraction left in the budget grows to a whole byte: with 0.5 kept at
            // 100 bytes per second, 5 ms after the last pump. Unpaced bytes are due at once, hence
            // the 0 above.
            const double missing = 1.0 - (d->budget - std::floor(d->budget));
            next = std::min(
                next, d->last + std::max<Ms>(1, static_cast<Ms>(std::ceil(missing * 1000.0 / r))));
        }
    }
    return next;
}

}  // namespace sola::sim
