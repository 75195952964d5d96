// One simulated TNC-2's link layer on a software modem reached through its
// AGW interface (Direwolf): what the TNC asks for becomes AGW frames, and the
// modem's notices become the TNC's link events. It holds no socket: frames
// from the modem come in through receive(), frames for it leave through
// take_output(), and the connection's coming and going is told to it, so
// that a test can play the modem from a script.
//
// What the modem (Direwolf 1.6) does not do the TNC-2 way is done here:
// - A registered callsign accepts every caller. The call is registered only
//   while the TNC would accept; otherwise the modem ignores a caller, and
//   the bridge sees its SABM among the raw frames and refuses it with a DM.
// - The notice of an incoming link carries no digipeater path: it is taken
//   from the caller's last SABM, reversed.
// - A disconnect while connecting is ignored by the modem: the TNC is told at
//   once, and the attempt's late notices are hidden (a late link is ended).
// - A disconnect throws away queued data: it is sent only once the modem's
//   count of outstanding frames for the link is back to 0.
// - Each data frame given to the modem goes out as one I frame: data is
//   gathered up to PACLEN bytes, or until the TNC's PACTIME has run, or
//   until the host ends a line in converse mode. PACTIME does not run while
//   CTS holds the host back (more is coming), nor while the modem has a
//   whole window (the TNC's MAXFRAME) queued behind the one it is sending:
//   sent then, a part-filled frame would only take a place in a later
//   window that more bytes could fill. To an idle modem the whole frames
//   of a burst go together with its part-filled end (at most a window, or
//   PACTIME after the burst began): given the first at once, the modem
//   would be on the air with it before the rest came, and send the rest
//   in a second transmission.
// - The modem's queue for a link is known only by asking: the count of
//   frames not yet acknowledged is asked for after each data frame and
//   while any is out, and each answer counts the frames sent before its
//   question. CTS holds the host once the bytes the modem holds reach two
//   of its largest windows and a frame, and lets it go as soon as they are
//   below that, so that the modem always has a full window to send.
// - Link parameters (MAXFRAME, FRACK, RETRY, ...) are the modem's, set in
//   its own configuration: the TNC answers them, and each is named once.
// - A beacon sent as unproto text would be parsed (NUL ends it, "<0xhh>"
//   becomes a byte): it goes out as a raw UI frame built here.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "agw/agw_frame.h"
#include "sim/link_layer.h"

namespace sola::agw {

using sim::Ms;

class AgwLink : public sim::LinkLayer {
  public:
    // How often the outstanding count of a link is asked for.
    static constexpr Ms POLL_MS = 500;
    // Full frames the modem may hold for a link before the TNC drops CTS:
    // two windows of the most a modem sends at once (MAXFRAME 7), and one.
    static constexpr std::size_t HOLD_FRAMES = 2 * 7 + 1;

    explicit AgwLink(std::uint8_t radio_port = 0) : radio_port_(radio_port) {}

    // The connection to the modem.
    void connection_up(Ms now);
    void connection_lost(Ms now);
    bool up() const { return up_; }
    void receive(const Frame& f, Ms now);
    void tick(Ms now);
    Ms next_deadline() const;
    std::vector<Frame> take_output();
    // Ends every link at once and takes no call after, for a bridge that is
    // about to close its connection: the far stations must not be left
    // believing they are linked.
    void end_links(Ms now);
    bool has_links() const { return link_ != State::Idle || !hidden_.empty(); }

    // Every frame in and out, for a transcript.
    std::function<void(bool out, const Frame&)> on_frame;
    // A line for the sysop: a setting the modem applies, not the TNC.
    std::function<void(const std::string&)> on_notice;

    // LinkLayer.
    void attach(sim::Peer* p) override { peer_ = p; }
    void detach(sim::Peer* p, Ms now) override;
    void connect(sim::Peer* from, const std::string& to, std::vector<std::string> via,
                 Ms now) override;
    void send(sim::Peer* from, std::string_view data, Ms now) override;
    void push(sim::Peer* from, Ms now) override;
    void disconnect(sim::Peer* from, Ms now) override;
    void drop(sim::Peer* p, Ms now) override;
    void unproto(sim::Peer* from, const std::string& to, const std::vector<std::string>& via,
                 std::string_view text, Ms now) override;
    bool disconnecting(const sim::Peer*) const override { return link_ == State::Closing; }
    std::size_t queued_from(const sim::Peer* p) const override;
    std::size_t hold_at(const sim::Peer* p) const override;
    std::size_t resume_at(const sim::Peer* p) const override { return hold_at(p) - 1; }
    void parameter_set(sim::Peer* p, const std::string& name) override;
    bool ready(const sim::Peer*) const override { return up_; }

  private:
    enum class State { Idle, Calling, Up, Closing };

    void out(char kind, const std::string& from, const std::string& to, std::string data = {},
             std::uint8_t pid = 0);
    std::string mycall() const;
    void register_as_wanted();
    void flush(bool all, Ms now);
    std::size_t backlog() const;
    bool holding() const { return backlog() >= hold_at(peer_); }
    bool gathering_paused() const;
    Ms gather_deadline() const;
    Ms burst_deadline() const;
    bool burst_held(Ms now) const;
    bool counting() const;
    void poll_outstanding();
    void hide(const std::string& remote);
    void start_link(const std::string& remote, std::vector<std::string> via, Ms now);
    void forget_link();
    void end_link(sim::LinkEnd why, Ms now);
    void on_connected(const std::string& remote, Ms now);
    void on_disconnected(const std::string& remote, bool retries_out, Ms now);
    void on_raw(const std::string& data, Ms now);
    void on_outstanding(const std::string& data, Ms now);
    std::size_t packet_length() const;

    std::uint8_t radio_port_;
    sim::Peer* peer_ = nullptr;
    bool up_ = false;
    std::vector<Frame> output_;
    std::string registered_;  // the call the modem accepts callers for, or empty
    bool ending_ = false;     // end_links has run

    State link_ = State::Idle;
    std::string remote_;
    std::vector<std::string> via_;
    bool fail_connect_ = false;  // a connect asked for while the modem is away
    bool disconnect_sent_ = false;
    // Stations whose notices are hidden: attempts the TNC gave up, links it
    // dropped or refused after the modem had accepted them.
    std::set<std::string> hidden_;
    // The digipeater path of each caller's last connect request to us.
    std::map<std::string, std::vector<std::string>> heard_paths_;

    std::string unsent_;
    Ms gather_from_ = 0;  // when the PACTIME of the unsent bytes began
    Ms burst_from_ = 0;   // when the first of the unsent bytes came
    // The sizes of the data frames the modem has not confirmed, oldest
    // first; and for each count query not yet answered, how many frames
    // had been sent when it went.
    std::deque<std::size_t> in_flight_;
    long frames_sent_ = 0;
    std::deque<long> polls_;
    Ms next_poll_ = sim::NEVER;
    std::set<std::string> named_;  // settings already told to be the modem's
};

}  // namespace sola::agw
