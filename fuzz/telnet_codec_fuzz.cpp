// The telnet and RFC 2217 codec as a peer may drive it: any byte stream,
// cut into two reads anywhere, with or without CR NUL padding; and the
// option replies it makes to what it decoded.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/serial/telnet_codec.h"

namespace {

namespace tn = sola::platform::telnet;

bool same(const tn::Event& a, const tn::Event& b) {
    return a.kind == b.kind && a.verb == b.verb && a.option == b.option && a.payload == b.payload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sola::fuzz::require;
    if (size < 2) return 0;
    const bool strip = (data[0] & 1) != 0;
    const std::span<const std::uint8_t> in(data + 2, size - 2);
    const std::size_t cut = std::min<std::size_t>(data[1], in.size());

    tn::Decoder whole;
    whole.set_strip_cr_nul(strip);
    tn::Bytes all;
    std::vector<tn::Event> events;
    whole.decode(in, all, events);

    tn::Decoder pieces;
    pieces.set_strip_cr_nul(strip);
    tn::Bytes got;
    std::vector<tn::Event> split;
    pieces.decode(in.first(cut), got, split);
    pieces.decode(in.subspan(cut), got, split);

    require(got == all, "the data does not depend on where a read ends");
    require(split.size() == events.size() &&
                std::equal(split.begin(), split.end(), events.begin(), same),
            "the events do not depend on where a read ends");
    require(all.size() <= in.size(), "no more data than bytes came");
    tn::Options options;
    options.allow_local(tn::OPT_BINARY);
    options.allow_remote(tn::OPT_COMPORT);
    for (const tn::Event& e : events) {
        require(e.payload.size() <= tn::Decoder::MAX_SUBNEG, "a subnegotiation stays bounded");
        require(e.at <= all.size(), "an event comes after data that came");
        if (e.kind != tn::Event::Kind::Option) continue;
        tn::Bytes reply;
        options.receive(e.verb, e.option, reply);
        require(reply.size() <= 3, "an option gets at most one answer");
    }

    // What we send comes back as it was.
    tn::Bytes wire;
    tn::encode_data(in, wire);
    tn::Decoder back;
    tn::Bytes echoed;
    std::vector<tn::Event> none;
    back.decode(wire, echoed, none);
    require(none.empty() && echoed == tn::Bytes(in.begin(), in.end()),
            "encoded data decodes to itself");
    return 0;
}
