// UTF-8 keys into CP932: a stray continuation byte and a byte that starts
// no sequence are dropped.
#include "platform/console/key_decoder.h"

#include "platform/encoding.h"

namespace sola::platform {

void KeyDecoder::feed(std::string_view bytes, std::deque<char>& keys) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8_.clear();
            keys.push_back(b == 0x7F ? '\b' : c);
        } else if ((b & 0xC0) == 0x80) {
            if (utf8_.empty()) continue;  // a stray continuation byte
            utf8_ += c;
            if (utf8_.size() == need_) {
                for (const char k : utf8_to_cp932(utf8_)) keys.push_back(k);
                utf8_.clear();
            }
        } else {
            utf8_.assign(1, c);
            need_ = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
            if (need_ == 0) utf8_.clear();
        }
    }
}

}  // namespace sola::platform
