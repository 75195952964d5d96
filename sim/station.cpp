// A caller station: its side of a link and the bytes it has received.
#include "sim/station.h"

namespace sola::sim {

// Gives one peer on the radio its connection state, a buffer of unread bytes and an event
// callback. Requests pass through to the radio; results return through link_up, link_down and
// receive, which update the state and then call tell. The radio must outlive the station.
Station::Station(Radio& radio, std::string call, Answer mode)
    : radio_(radio), call_(std::move(call)), mode_(mode) {
    radio_.attach(this);
}

Station::~Station() {
    // Cleared first, so nothing the detach sets off can reach the owner's callback.
    on_event = nullptr;
    // No time is passed in here, so the last one seen is used.
    radio_.detach(this, now_);
}

void Station::connect(const std::string& to, std::vector<std::string> via, Ms now) {
    now_ = now;
    radio_.connect(this, to, std::move(via), now);
}

void Station::send(std::string_view data, Ms now) {
    now_ = now;
    radio_.send(this, data, now);
}

void Station::disconnect(Ms now) {
    now_ = now;
    radio_.disconnect(this, now);
}

std::string Station::take(std::size_t n) {
    std::string r = unread_.substr(0, n);
    unread_.erase(0, n);
    return r;
}

void Station::tell(Event e, std::string_view text) {
    // Incoming data leaves the last connect or disconnect outcome in place.
    if (e != Event::Data) last_outcome = e;
    if (on_event) on_event(e, text);
}

Peer::Answer Station::answer(const std::string&) {
    if (connected_ || radio_.connecting(this)) return Answer::Busy;
    return mode_;
}

void Station::link_up(const std::string& remote, const std::vector<std::string>&, Ms now) {
    now_ = now;
    connected_ = true;
    remote_ = remote;
    tell(Event::Connected, remote);
}

void Station::link_down(LinkEnd why, Ms now) {
    now_ = now;
    const bool was = connected_;
    connected_ = false;
    remote_.clear();
    if (why == LinkEnd::Busy) {
        tell(Event::Busy, {});
    } else if (why == LinkEnd::RetryExceeded && !was) {
        tell(Event::Failed, {});
    } else {
        tell(Event::Disconnected, {});
    }
}

void Station::receive(std::string_view data, Ms now) {
    now_ = now;
    unread_ += data;
    tell(Event::Data, data);
}

}  // namespace sola::sim
