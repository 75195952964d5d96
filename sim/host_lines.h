// A bridge's log of what a TNC took from and gave to its host, in whole
// lines ("CALL host> ..." and "CALL host< ...", escaped), for tests and the
// sysop. A BBS types a command a byte at a time; the log waits for the
// line's end, or cuts a line that never ends.
#pragma once

#include <functional>
#include <string>

#include "sim/tnc.h"

namespace sola::sim {

class HostLines {
  public:
    // Logs the lines complete since the last call, when `log` is set, and
    // empties the TNC's transcripts either way, so that a bridge that runs
    // for months does not keep them.
    void take(Tnc& tnc, const std::string& call,
              const std::function<void(const std::string&)>& log);

  private:
    std::string from_host_, to_host_;  // a line in progress
};

}  // namespace sola::sim
