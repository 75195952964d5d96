// The console's key decoder as a terminal (or whoever writes to the
// console's FIFO) may feed it: any bytes, cut into two reads anywhere.
// The keys do not depend on the cut, DEL never reaches the programs, and
// no key comes from nothing.
#include <algorithm>
#include <deque>

#include "fuzz/fuzz_check.h"
#include "platform/console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sola::fuzz::require;
    if (size < 1) return 0;
    const std::string_view in = sola::fuzz::text(data + 1, size - 1);
    const std::size_t cut = std::min<std::size_t>(data[0], in.size());
    std::deque<char> whole, split;
    sola::platform::KeyDecoder one, two;
    one.feed(in, whole);
    two.feed(in.substr(0, cut), split);
    two.feed(in.substr(cut), split);
    require(whole == split, "the keys do not depend on where a read ends");
    require(std::find(whole.begin(), whole.end(), '\x7F') == whole.end(), "DEL becomes backspace");
    require(whole.size() <= in.size(), "no more keys than bytes came");
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    require(std::count_if(whole.begin(), whole.end(), ascii) >=
                std::count_if(in.begin(), in.end(), ascii),
            "every ASCII key arrives");
    return 0;
}
