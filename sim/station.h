// A station on the air that is not a simulated TNC: a person at the caller
// port, or a station a test drives through the control port. It connects to
// a TNC by callsign, or answers a TNC that calls it (accepting, busy, or
// never answering), and keeps what it has received until it is read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/radio.h"

namespace sola::sim {

class Station : public Peer {
  public:
    enum class Event { Connected, Busy, Failed, Disconnected, Data };

    Station(Radio& radio, std::string call, Answer mode = Answer::Accept);
    ~Station() override;
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    void connect(const std::string& to, std::vector<std::string> via, Ms now);
    void send(std::string_view data, Ms now);
    void disconnect(Ms now);

    bool connected() const { return connected_; }
    const std::string& remote() const { return remote_; }
    // What arrived and has not been taken yet.
    const std::string& unread() const { return unread_; }
    std::string take(std::size_t n);
    void set_mode(Answer mode) { mode_ = mode; }

    // The last connect or disconnect outcome, for the control port.
    std::optional<Event> last_outcome;

    // Told of every change, after the station's own state is updated.
    std::function<void(Event, std::string_view)> on_event;

    std::string callsign() const override { return call_; }
    Answer answer(const std::string& from) override;
    void link_up(const std::string& remote, const std::vector<std::string>& via, Ms now) override;
    void link_down(LinkEnd why, Ms now) override;
    void receive(std::string_view data, Ms now) override;

  private:
    void tell(Event e, std::string_view text);

    Radio& radio_;
    std::string call_;
    Answer mode_;
    bool connected_ = false;
    std::string remote_;
    std::string unread_;
    Ms now_ = 0;
};

}  // namespace sola::sim
