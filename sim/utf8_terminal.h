// A person's UTF-8 terminal on the system's Shift-JIS: text converted both
// ways a piece at a time, a character cut by a read kept for the next.
#pragma once

#include <string>
#include <string_view>

namespace sola::sim {

class Utf8Terminal {
  public:
    // What the person typed, as Shift-JIS.
    std::string from_person(std::string_view utf8);
    // What the air or the TNC says, for the person's screen.
    std::string to_person(std::string_view sjis);

  private:
    std::string utf8_tail_;
    std::string sjis_lead_;
};

}  // namespace sola::sim
