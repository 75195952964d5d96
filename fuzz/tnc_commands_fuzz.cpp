// The simulated TNC-2's command reader, as a host (a BBS, a person, anyone
// who reaches its port) may type at it: any bytes, in any mode they lead
// to, and then three seconds of its clock. What it shows stays in
// proportion to what was typed, and the transmitter is keyed no more often
// than its commands ask: BEACON EVERY n with a huge n once overflowed the
// timer and sent a beacon on every turn.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sim/radio.h"
#include "sim/tnc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sola::sim;
    using sola::fuzz::require;
    const std::string_view typed = sola::fuzz::text(data, size);
    Radio radio;
    Ms now = 1'000'000;
    Tnc tnc(radio, "JA1BBS", now);
    std::size_t shown = tnc.take_host_output(now).size();
    // Typed in pieces of up to 16 bytes, the clock moving on between them.
    for (std::size_t at = 0; at < typed.size(); at += 16) {
        tnc.host_input(typed.substr(at, 16), now);
        now += 10;
        tnc.tick(now);
        radio.tick(now);
        shown += tnc.take_host_output(now).size();
    }
    const std::size_t lines = std::count(typed.begin(), typed.end(), '\r') + 1;
    for (int i = 0; i < 300; ++i) {
        now += 10;
        tnc.tick(now);
        radio.tick(now);
        shown += tnc.take_host_output(now).size();
    }
    require(radio.heard().size() <= lines + 1, "no more beacons than commands set one");
    // Echo, and for a line or a Ctrl-C an answer and a prompt, or a sign-on.
    require(shown <= 64 * typed.size() + 400, "what the TNC shows is in proportion");
    return 0;
}
