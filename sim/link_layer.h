// The radio side of a simulated TNC-2 as the TNC sees it: a station on the
// air (Peer) and what it may ask of the link layer behind it (LinkLayer).
// The simulated air between tncsim's stations is one link layer; a real
// modem's, reached over the network, is another, so that one TNC-2 model
// serves both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sim/clock.h"

namespace sola::sim {

// How a link ended, as the TNC tells its host.
enum class LinkEnd { Disconnected, Busy, RetryExceeded };

// When a part-filled packet goes out (the TNC's PACTIME): `ms` after the
// host's last byte, or every `ms` while the host keeps giving bytes.
struct PacketTimer {
    bool every = false;
    Ms ms = 1000;
};

// One station on the air: a simulated TNC or a caller.
class Peer {
  public:
    enum class Answer { Accept, Busy, Silent };

    virtual ~Peer() = default;
    virtual std::string callsign() const = 0;
    // An incoming connect request from `from`.
    virtual Answer answer(const std::string& from) = 0;
    // Whether a connect request now would be accepted, asked without
    // reporting anything: a link layer that answers calls by itself takes
    // calls only while this holds.
    virtual bool accepting() const { return true; }
    virtual void link_up(const std::string& remote, const std::vector<std::string>& via,
                         Ms now) = 0;
    virtual void link_down(LinkEnd why, Ms now) = 0;
    virtual void receive(std::string_view data, Ms now) = 0;
    // Link speed in bytes per second; 0 is unlimited.
    virtual long bytes_per_second() const { return 0; }
    // A fault: the link fails after this many bytes have crossed it; 0 never.
    virtual long drop_after() const { return 0; }
    // The most bytes one frame on the air carries (the TNC's PACLEN).
    virtual std::size_t packet_length() const { return 256; }
    // The frames sent before an acknowledgement is awaited (MAXFRAME).
    virtual std::size_t window() const { return 4; }
    virtual PacketTimer packet_timer() const { return {}; }
};

class LinkLayer {
  public:
    virtual ~LinkLayer() = default;

    virtual void attach(Peer* p) = 0;
    // The peer leaves the air: its link fails for the other end, and the
    // leaving peer is told nothing.
    virtual void detach(Peer* p, Ms now) = 0;
    virtual void connect(Peer* from, const std::string& to, std::vector<std::string> via,
                         Ms now) = 0;
    virtual void send(Peer* from, std::string_view data, Ms now) = 0;
    // The host closed a packet (the send-packet character in converse
    // mode): what was given goes out now instead of waiting for more.
    virtual void push(Peer*, Ms) {}
    // An orderly disconnect: the link ends once what `from` has queued has
    // been delivered. A second request, or one while connecting, ends it at
    // once.
    virtual void disconnect(Peer* from, Ms now) = 0;
    // A sudden loss (restart, power off): `p` is told nothing.
    virtual void drop(Peer* p, Ms now) = 0;
    // An unconnected frame (a beacon) from `from` to `to`.
    virtual void unproto(Peer* from, const std::string& to, const std::vector<std::string>& via,
                         std::string_view text, Ms now) = 0;

    virtual bool disconnecting(const Peer* p) const = 0;
    // Bytes from `p` that the far end has not taken yet.
    virtual std::size_t queued_from(const Peer* p) const = 0;
    // The backlog at which the TNC drops CTS, and the backlog at or below
    // which it raises it again.
    virtual std::size_t hold_at(const Peer*) const { return 4096; }
    virtual std::size_t resume_at(const Peer* p) const { return hold_at(p) / 4; }
    // The host set a parameter of the TNC's: a link layer that leaves it to
    // the modem behind it can say so.
    virtual void parameter_set(Peer*, const std::string& /*name*/) {}
    // Whether the radio side is there at all (the TNC shows it on DSR).
    virtual bool ready(const Peer*) const { return true; }
};

}  // namespace sola::sim
