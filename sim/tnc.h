// One simulated TNC-2: the serial side a BBS talks to (command, converse
// and transparent mode, the prompt, echo, the link reports) and its station
// on the simulated air. It knows nothing of sockets: the host's bytes come
// in through host_input and leave through take_host_output, with the time
// passed in, so that the same object runs under the program's poll loop
// and under a test's hand-made clock.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/clock.h"
#include "sim/escape_guard.h"
#include "sim/link_layer.h"
#include "sim/tnc_params.h"

namespace sola::sim {

class Tnc : public Peer {
  public:
    enum class Mode { Command, Converse, Transparent };

    // `rom`: the parameters at power-up and after RESET.
    Tnc(LinkLayer& radio, std::string mycall, Ms now, ParamValues rom = default_params());
    ~Tnc() override;
    Tnc(const Tnc&) = delete;
    Tnc& operator=(const Tnc&) = delete;

    // The serial side.
    void host_input(std::string_view bytes, Ms now);
    void host_break(Ms now);  // a BREAK leaves transparent mode at once
    std::string take_host_output(Ms now);
    void tick(Ms now);
    Ms next_deadline() const;

    struct Lines {
        bool dsr = false;
        bool cd = false;
        bool cts = false;
    };
    Lines lines();
    // Bytes from the host not yet taken by the far end of the link.
    std::size_t host_backlog() const;

    // Faults.
    void power(bool on, Ms now);
    void set_silent(bool on) { silent_ = on; }
    void set_refuse(bool on) { refuse_ = on; }
    void set_delay(Ms ms) { delay_ = ms; }
    void set_speed(long bytes_per_second) { speed_ = bytes_per_second; }
    void set_drop_after(long bytes) { drop_after_ = bytes; }

    // What tests look at.
    Mode mode() const { return mode_; }
    bool powered() const { return powered_; }
    bool connected() const { return state_ == State::Connected; }
    const std::string& remote() const { return remote_; }
    std::string param(const std::string& name) const;
    const std::string& btext() const { return btext_; }
    const std::string& from_host() const { return from_host_; }
    const std::string& to_host() const { return to_host_; }
    void clear_transcripts();

    // Peer.
    std::string callsign() const override { return mycall_; }
    Answer answer(const std::string& from) override;
    bool accepting() const override;
    void link_up(const std::string& remote, const std::vector<std::string>& via, Ms now) override;
    void link_down(LinkEnd why, Ms now) override;
    void receive(std::string_view data, Ms now) override;
    long bytes_per_second() const override { return speed_; }
    long drop_after() const override { return drop_after_; }
    std::size_t packet_length() const override;
    std::size_t window() const override;
    PacketTimer packet_timer() const override;

  private:
    enum class State { Disconnected, Connecting, Connected };

    // Output towards the host.
    void out(std::string_view text);
    void eol();
    void line(std::string_view text);
    void fresh_line();
    void prompt() { out("cmd:"); }
    void report(std::string_view text);
    void echo(std::string_view text);

    void command_byte(unsigned char b, Ms now);
    void converse_byte(unsigned char b, Ms now);
    void execute(std::string_view text, Ms now);
    void do_connect(std::string_view args, Ms now);
    void do_disconnect(Ms now);
    void do_daytime(std::string_view args, Ms now);
    void do_param(const WordInfo& w, std::string_view args, Ms now);
    void enter_data_mode(Mode m, Ms now);
    void enter_command_mode();  // without the prompt
    void to_command_mode();
    void restart(bool defaults, Ms now);
    void send_air(std::string_view data, Ms now);
    void set_beacon(Ms now);
    void beacon_activity(Ms now);
    void send_beacon(Ms now);

    bool flag(const char* name) const { return param(name) == "ON"; }
    long number(const char* name) const;
    unsigned char char_param(const char* name) const;

    LinkLayer& radio_;
    std::string mycall_;
    std::string rom_mycall_;
    ParamValues rom_params_;
    ParamValues params_;
    std::string btext_;
    Ms beacon_due_ = NEVER;
    std::optional<Ms> clock_base_;  // epoch ms at the moment the clock was set
    Ms clock_set_at_ = 0;

    Mode mode_ = Mode::Command;
    State state_ = State::Disconnected;
    std::string target_;  // the station our connect is for
    std::string remote_;
    std::string via_;  // " VIA ..." of the link, or empty
    std::string line_;
    bool pass_next_ = false;
    std::vector<std::string> held_reports_;  // made while transparent
    EscapeGuard guard_;

    bool at_line_start_ = true;
    std::deque<std::pair<Ms, std::string>> pending_out_;
    Ms now_ = 0;  // the time of the call in progress, for output stamps

    bool powered_ = true;
    bool silent_ = false;
    bool refuse_ = false;
    Ms delay_ = 0;
    long speed_ = 0;
    long drop_after_ = 0;
    bool cts_ = true;

    std::string from_host_;
    std::string to_host_;
};

}  // namespace sola::sim
