// The AGW frame reader as a modem's stream may feed it: any bytes, cut into
// two reads anywhere. Frames come out the same either way, no frame is
// longer than the limit, and a broken stream stays broken.
#include <algorithm>
#include <string>
#include <vector>

#include "agw/agw_frame.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Read {
    std::vector<sola::agw::Frame> frames;
    bool broken = false;
};

Read read_all(std::string_view in, std::size_t cut) {
    sola::agw::FrameReader reader;
    Read r;
    for (const std::string_view piece : {in.substr(0, cut), in.substr(cut)}) {
        reader.feed(piece);
        while (auto f = reader.next()) r.frames.push_back(*f);
    }
    r.broken = reader.broken();
    if (r.broken) sola::fuzz::require(!reader.next(), "a broken stream gives no more frames");
    return r;
}

bool same(const sola::agw::Frame& a, const sola::agw::Frame& b) {
    return a.port == b.port && a.kind == b.kind && a.pid == b.pid && a.from == b.from &&
           a.to == b.to && a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sola::fuzz::require;
    if (size < 1) return 0;
    const std::string_view in = sola::fuzz::text(data + 1, size - 1);
    const Read whole = read_all(in, in.size());
    const Read split = read_all(in, std::min<std::size_t>(data[0] * 8, in.size()));
    require(whole.broken == split.broken, "a broken stream does not depend on the reads");
    require(whole.frames.size() == split.frames.size() &&
                std::equal(whole.frames.begin(), whole.frames.end(), split.frames.begin(), same),
            "the frames do not depend on where a read ends");
    std::size_t taken = 0;
    for (const sola::agw::Frame& f : whole.frames) {
        require(f.data.size() <= sola::agw::MAX_DATA, "no frame is longer than the limit");
        require(f.from.size() <= 10 && f.to.size() <= 10, "a call fits its field");
        taken += sola::agw::HEADER_SIZE + f.data.size();
        // A frame written again is read again unchanged; a call takes at
        // most nine characters there, as the field keeps a NUL at its end.
        if (f.from.size() > 9 || f.to.size() > 9) continue;
        sola::agw::FrameReader again;
        again.feed(sola::agw::encode(f));
        const auto back = again.next();
        require(back && same(*back, f), "a frame read is written back the same");
    }
    require(taken <= in.size(), "frames take no more than the bytes that came");
    return 0;
}
