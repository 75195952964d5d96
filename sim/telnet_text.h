// The bytes of a telnet connection as the air carries them. A BBS's
// telnet side speaks a little of the telnet protocol (option refusals,
// a doubled FFh for a data byte) and ends its lines with CR LF, while a
// station on the air ends them with CR alone.
#pragma once

#include <string>
#include <string_view>

#include "platform/serial/telnet_codec.h"

namespace sola::sim {

// Telnet to air: drops the protocol's commands and option talk, undoubles
// FFh, and turns CR LF and CR NUL into CR. Keeps what a read cut in the
// middle of a command or a line end for the next read.
class TelnetDecoder {
  public:
    std::string feed(std::string_view bytes);

  private:
    platform::telnet::Decoder decoder_;
    bool after_cr_ = false;
};

// Air to telnet: a data byte FFh is doubled, so it is not read as a command.
std::string telnet_encode(std::string_view air);

}  // namespace sola::sim
