// The in-memory channel: bytes written while held wait for the release.
#include "platform/serial/memory_channel.h"

namespace sola::platform {

std::string MemoryChannel::take_sent() {
    std::string out;
    out.swap(sent_);
    return out;
}

bool MemoryChannel::read_byte(std::uint8_t& b) {
    if (rx_.empty()) return false;
    b = static_cast<std::uint8_t>(rx_.front());
    rx_.pop_front();
    return true;
}

void MemoryChannel::write_byte(std::uint8_t b) {
    (held_ ? queued_ : sent_).push_back(static_cast<char>(b));
}

void MemoryChannel::release() {
    held_ = false;
    sent_ += queued_;
    queued_.clear();
}

}  // namespace sola::platform
