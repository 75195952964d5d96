// The bridge's poll loop.
#include "net/bridge.h"

#include <poll.h>

#include <algorithm>

namespace sola::net {

// Takes over the callbacks and the partner table, then builds one Slot per wanted TNC. The order
// inside a Slot is fixed: the TNC is built on the link and the RFC 2217 server on the TNC, so each
// needs the one before it to exist.
Bridge::Bridge(const std::vector<NetTnc>& tncs, std::optional<std::string> users,
               std::optional<PartnerTable> partners, std::function<void(const std::string&)> log,
               std::function<void(const std::string&)> host_log)
    : host_log_(std::move(host_log)), partners_(std::move(partners)) {
    if (users) users_ = std::make_unique<PasswordFile>(*users);
    for (const NetTnc& wanted : tncs) {
        auto s = std::make_unique<Slot>();
        s->setting = wanted;
        // The password file and the partner table go in as plain pointers, null when not
        // configured. They point into this Bridge, whose slots_ is declared last and so destroyed
        // first, which keeps them valid for as long as a link lives.
        NetLink::Shared shared{guard_, worker_, users_.get(), partners_ ? &*partners_ : nullptr,
                               [log, call = wanted.call](const std::string& line) {
                                   if (log) log(call + ": " + line);
                               }};
        s->link = std::make_unique<NetLink>(shared, wanted.listen_address, wanted.listen_port);
        s->tnc = std::make_unique<sim::Tnc>(*s->link, wanted.call, sim::now_ms());
        s->server = std::make_unique<sim::ComPortServer>(*s->tnc, wanted.port, false,
                                                         wanted.replace_client);
        slots_.push_back(std::move(s));
    }
}

// Ports are asked of the server and the link, not read from the setting, so a configured 0 shows
// as the port really in use.
std::vector<std::string> Bridge::listening() const {
    std::vector<std::string> r;
    for (const auto& s : slots_) {
        const int lp = s->link->listen_port();
        r.push_back(
            "tnc " + s->setting.call + " " + std::to_string(s->server->port()) + " " +
            (lp < 0 ? std::string("-") : s->setting.listen_address + ":" + std::to_string(lp)));
    }
    return r;
}

void Bridge::service(Ms now) {
    for (auto& s : slots_) {
        s->link->tick(now);
        s->tnc->tick(now);
        s->server->pump(now);
        s->host_lines.take(*s->tnc, s->setting.call, host_log_);
    }
}

// One turn of the loop: service, wait, run the handlers of ready descriptors, service again. The
// first service comes before the descriptor list is built, so that deadlines and wanted events
// reflect work already done.
void Bridge::step(Ms max_wait) {
    Ms now = sim::now_ms();
    service(now);
    // The two vectors run in parallel: ready[k] handles fds[k]. Whatever adds to one must add to
    // the other, link->watch included.
    std::vector<pollfd> fds;
    std::vector<NetLink::Ready> ready;
    fds.push_back(pollfd{worker_.fd(), POLLIN, 0});
    ready.emplace_back([this](short, Ms) { worker_.finish(); });
    Ms due = sim::NEVER;
    for (auto& s : slots_) {
        sim::ComPortServer& server = *s->server;
        fds.push_back(pollfd{server.listen_fd(), POLLIN, 0});
        ready.emplace_back([&server](short, Ms) { server.accept_client(); });
        // A host whose bytes wait for the TNC is held back by TCP.
        const short host_events = static_cast<short>((server.wants_read() ? POLLIN : 0) |
                                                     (server.wants_write() ? POLLOUT : 0));
        // A client with no wanted events is left out altogether, because poll reports POLLHUP and
        // POLLERR even when asked for nothing and would then return at once on every turn.
        if (server.client_fd() >= 0 && host_events != 0) {
            fds.push_back(pollfd{server.client_fd(), host_events, 0});
            ready.emplace_back([&server](short ev, Ms at) {
                if (ev & POLLOUT) server.client_writable();
                if (ev & (POLLIN | POLLHUP | POLLERR)) server.client_readable(at);
            });
        }
        s->link->watch(fds, ready, server.wants_read());
        due = std::min({due, s->tnc->next_deadline(), s->link->next_deadline()});
    }
    Ms timeout = max_wait;
    // With max_wait 1000, a deadline 250 ms away waits 250, one already past waits 0, and one 5000
    // ms away waits 1000.
    if (due != sim::NEVER) timeout = std::clamp<Ms>(due - now, 0, max_wait);
    // A timeout gives 0 and an interrupting signal -1; both skip the handlers but still reach the
    // service below.
    if (::poll(fds.data(), fds.size(), static_cast<int>(timeout)) > 0) {
        now = sim::now_ms();
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (fds[k].revents != 0) ready[k](fds[k].revents, now);
        }
    }
    service(sim::now_ms());
}

}  // namespace sola::net
