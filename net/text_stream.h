// One TCP connection of the bridge as text for the air: a caller who came
// in, or a partner called out to. A telnet connection has its commands
// read and answered through the project's telnet codec and FFh doubled
// both ways; a raw one (a BBS's FBB-mode port) carries every byte as it
// is. Line ends come in as CR (line_ends.h) and go out as the kind wants.
// A caller's kind is not known when it comes: it counts as telnet once it
// sends a telnet command or ends a line with LF or CR NUL, and the kind is
// fixed when the login is over.
#pragma once

#include <string>
#include <string_view>

#include "net/line_ends.h"
#include "platform/serial/telnet_codec.h"
#include "sim/net.h"

namespace sola::net {

class TextStream {
  public:
    // The most read from the socket at one time, so that a connection that
    // floods is read in turns with the others.
    static constexpr std::size_t READ_AT_ONCE = 4096;

    enum class Kind { Unknown, Telnet, Raw };
    TextStream(int fd, Kind kind);

    int fd() const { return conn_.fd(); }
    bool telnet() const;
    // The kind as it stands now, for good.
    void settle() { kind_ = telnet() ? Kind::Telnet : Kind::Raw; }

    // What the peer sent, line ends as CR; false once it has gone.
    bool read(std::string& text);
    // Text from the air.
    void write(std::string_view air);
    // Whether what the caller types is hidden (the password): a telnet
    // caller is told that we echo, so that its terminal stops echoing, and
    // that we do not once the password is in. A raw partner is told nothing.
    void hide_typing(bool hidden);
    bool flush() { return conn_.flush(); }
    bool wants_write() const { return conn_.wants_write(); }
    std::size_t queued() const { return conn_.queued(); }

  private:
    sim::Connection conn_;
    Kind kind_;
    bool saw_command_ = false;
    platform::telnet::Decoder decoder_;
    platform::telnet::Options options_;
    CallerLineEnds line_ends_;
};

}  // namespace sola::net
