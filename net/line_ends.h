// Line ends between a TCP caller and the air. Callers end their lines
// every way there is (a telnet client CR LF or CR NUL, a Unix tool LF, a
// BBS's FBB-mode port CR); the air and the BBS want CR alone. Towards the
// caller a telnet session gets CR LF and a raw partner CR, as it sent them.
#pragma once

#include <string>
#include <string_view>

namespace sola::net {

// Caller to air: CR LF, LF CR, CR NUL and a lone LF become CR. Keeps a line
// end cut between two reads for the next one.
class CallerLineEnds {
  public:
    std::string feed(std::string_view bytes);
    // Whether the caller has ended a line the telnet or Unix way (with LF or
    // CR NUL) rather than with a bare CR.
    bool saw_telnet_line_end() const { return saw_telnet_; }

  private:
    enum class After : unsigned char { Text, Cr, Lf };
    After after_ = After::Text;
    bool saw_telnet_ = false;
};

// Air to caller: CR becomes CR LF for a telnet session; a raw partner gets
// the bytes as they are.
std::string to_caller(std::string_view air, bool telnet);

}  // namespace sola::net
