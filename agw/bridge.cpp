// The bridge's poll loop.
#include "agw/bridge.h"

#include <poll.h>

#include <algorithm>

namespace sola::agw {

namespace {

// The TNC-2's own defaults, but for PACTIME: a reply to a caller must reach
// the modem while it still waits to acknowledge the caller's frame, so that
// both go in one transmission; 0.3 s is still above the pauses of a batch
// exchange, which would otherwise cut its blocks into short frames.
sim::ParamValues rom_for_the_modem() {
    sim::ParamValues p = sim::default_params();
    // The 3 counts tenths of a second, and AFTER starts the time again with each piece of data
    // sent, so a pause of 0.3 s closes a packet.
    p["PACTIME"] = "AFTER 3";
    return p;
}

}  // namespace

Bridge::Bridge(const std::vector<BridgedTnc>& tncs, std::function<void(const std::string&)> log,
               std::function<void(const std::string&)> notice)
    : log_(std::move(log)) {
    for (const BridgedTnc& wanted : tncs) {
        // Built from the radio side up: the TNC and the modem connection take references to the
        // link, and the server takes one to the TNC.
        auto s = std::make_unique<Slot>();
        s->setting = wanted;
        s->link = std::make_unique<AgwLink>(wanted.radio_port);
        if (log_) {
            s->link->on_frame = [this, call = wanted.call](bool out, const Frame& f) {
                log_(call + (out ? " agw> " : " agw< ") + describe(f));
            };
        }
        if (notice) {
            s->link->on_notice = [notice, call = wanted.call](const std::string& text) {
                notice(call + " " + text);
            };
        }
        s->tnc =
            std::make_unique<sim::Tnc>(*s->link, wanted.call, sim::now_ms(), rom_for_the_modem());
        s->server = std::make_unique<sim::ComPortServer>(*s->tnc, wanted.port, wanted.utf8,
                                                         wanted.replace_client);
        s->modem = std::make_unique<ModemConnection>(wanted.agw_host, wanted.agw_port, *s->link);
        slots_.push_back(std::move(s));
    }
}

Bridge::~Bridge() {
    // The TNC leaves its link layer before the link layer goes.
    for (auto& s : slots_) {
        // The server refers to the TNC, so it goes first. The rest then falls in reverse order of
        // declaration, the modem connection before the link it refers to.
        s->server.reset();
        s->tnc.reset();
    }
}

std::vector<std::string> Bridge::listening() const {
    std::vector<std::string> r;
    for (const auto& s : slots_) {
        // The port comes from the server, because the one in the setting may be 0 for a free one.
        r.push_back("tnc " + s->setting.call + " " + std::to_string(s->server->port()) + " " +
                    s->modem->where());
    }
    return r;
}

void Bridge::service(Ms now) {
    for (auto& s : slots_) {
        // The TNC's timers run first, so that what they cause is there when the modem connection
        // and the host port have their turn.
        s->tnc->tick(now);
        s->modem->tick(now);
        s->server->pump(now);
        s->host_lines.take(*s->tnc, s->setting.call, log_);
    }
}

Ms Bridge::deadline() const {
    Ms next = sim::NEVER;
    for (const auto& s : slots_)
        next = std::min({next, s->tnc->next_deadline(), s->modem->next_deadline()});
    return next;
}

void Bridge::step(Ms max_wait) {
    Ms now = sim::now_ms();
    service(now);
    struct Ready {
        Slot* slot;
        int what;  // 0 listener, 1 host, 2 modem
    };
    std::vector<pollfd> fds;
    std::vector<Ready> what;
    auto add = [&](int fd, bool out, Ready r, bool in = true) {
        // A descriptor below 0 or one with nothing to wait for is left out. fds and what grow
        // together, so index k means the same in both.
        if (fd < 0 || (!in && !out)) return;
        fds.push_back(pollfd{fd, static_cast<short>((in ? POLLIN : 0) | (out ? POLLOUT : 0)), 0});
        what.push_back(r);
    };
    for (auto& s : slots_) {
        add(s->server->listen_fd(), false, {s.get(), 0});
        add(s->server->client_fd(), s->server->wants_write(), {s.get(), 1},
            s->server->wants_read());
        add(s->modem->fd(), s->modem->wants_write(), {s.get(), 2});
    }
    const Ms due = deadline();
    Ms timeout = max_wait;
    // A deadline already past gives 0, and one beyond max_wait gives max_wait. NEVER is kept out
    // of the subtraction.
    if (due != sim::NEVER) timeout = std::clamp<Ms>(due - now, 0, max_wait);
    if (::poll(fds.data(), fds.size(), static_cast<int>(timeout)) > 0) {
        now = sim::now_ms();
        for (std::size_t k = 0; k < fds.size(); ++k) {
            const short ev = fds[k].revents;
            if (ev == 0) continue;
            Slot& s = *what[k].slot;
            // poll() reports hang-up and error unasked. They go to the reading side, where a read
            // shows that the connection has ended.
            const bool in = (ev & (POLLIN | POLLHUP | POLLERR)) != 0;
            switch (what[k].what) {
                case 0:
                    s.server->accept_client();
                    break;
                case 1:
                    if (ev & POLLOUT) s.server->client_writable();
                    if (in) s.server->client_readable(now);
                    break;
                case 2:
                    if (ev & POLLOUT) s.modem->writable(now);
                    if (in) s.modem->readable(now);
                    break;
            }
        }
    }
    service(sim::now_ms());
}

void Bridge::shut_down(Ms max_wait) {
    const Ms end = sim::now_ms() + max_wait;
    // end_links() only queues the requests; the steps below carry them out. A modem that is not up
    // cannot be told, so it is not waited for.
    for (auto& s : slots_) s->link->end_links(sim::now_ms());
    while (sim::now_ms() < end) {
        const bool busy = std::any_of(slots_.begin(), slots_.end(), [](const auto& s) {
            return s->link->up() && (s->link->has_links() || s->modem->wants_write());
        });
        if (!busy) break;
        // The clock may pass `end` after the loop's test. The floor of 1 keeps max_wait from going
        // negative, which std::clamp() in step() does not allow.
        step(std::max<Ms>(1, end - sim::now_ms()));
    }
}

}  // namespace sola::agw
