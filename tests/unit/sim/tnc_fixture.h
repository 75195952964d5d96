// A small bench for the simulated TNC: the air, TNCs and stations on a
// hand-driven clock, and helpers that type at a TNC and take what it shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/radio.h"
#include "sim/station.h"
#include "sim/tnc.h"

namespace sola::sim {

struct Air {
    Radio radio;
    Ms now = 1'000'000;
    std::vector<Tnc*> tncs;  // made by tnc(), which the test keeps alive

    std::unique_ptr<Tnc> tnc(const std::string& call, bool echo = false) {
        auto t = std::make_unique<Tnc>(radio, call, now);
        tncs.push_back(t.get());
        if (!echo) type(*t, "ECHO OFF\r");
        t->take_host_output(now);
        return t;
    }
    // Moves the clock on, delivering what is due on the way.
    void pass(Ms ms) {
        const Ms end = now + ms;
        while (now < end) {
            now = std::min(end, now + 10);
            settle();
        }
    }
    void settle() {
        for (Tnc* t : tncs) t->tick(now);
        radio.tick(now);
        radio.tick(now);
    }
    void type(Tnc& t, const std::string& bytes) {
        t.host_input(bytes, now);
        settle();
    }
    std::string shown(Tnc& t) {
        settle();
        return t.take_host_output(now);
    }
};

}  // namespace sola::sim
