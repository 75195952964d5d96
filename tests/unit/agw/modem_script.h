// A simulated TNC-2 on an AgwLink, with the modem played by the test: what
// the modem says is fed in as frames, and what the bridge asks of it is
// read back as one line a frame.
#pragma once

#include <string>
#include <vector>

#include "agw/agw_link.h"
#include "agw/ax25.h"
#include "sim/tnc.h"

namespace sola::agw {

struct ModemScript {
    Ms now = 1'000'000;
    AgwLink link;
    sim::Tnc tnc{link, "QA1BBS", now};

    ModemScript() {
        link.connection_up(now);
        type("ECHO OFF\r");
        shown();
        to_modem();
    }
    // The modem tells the bridge something.
    void modem(char kind, const std::string& from, const std::string& to,
               const std::string& data = {}) {
        Frame f;
        f.kind = kind;
        f.from = from;
        f.to = to;
        f.data = data;
        link.receive(f, now);
        settle();
    }
    // A caller's connect request, as the modem shows it among raw frames.
    void sabm(const std::string& from, const std::vector<std::string>& via = {}) {
        std::string frame = ui_frame(from, "QA1BBS", via, "");
        frame.resize(frame.size() - 2);                                            // addresses only
        for (std::size_t i = 0; i < via.size(); ++i) frame[20 + 7 * i] |= '\x80';  // repeated
        frame += '\x3F';                                                           // SABM, P
        modem('K', from, "QA1BBS", std::string(1, '\0') + frame);
    }
    void type(const std::string& bytes) {
        tnc.host_input(bytes, now);
        settle();
    }
    void pass(Ms ms) {
        const Ms end = now + ms;
        while (now < end) {
            now = std::min(end, now + 10);
            settle();
        }
    }
    void settle() {
        tnc.tick(now);
        link.tick(now);
    }
    std::string shown() { return tnc.take_host_output(now); }
    // What the bridge sent the modem since the last look, one frame a line.
    std::vector<std::string> to_modem() {
        std::vector<std::string> r;
        for (const Frame& f : link.take_output()) r.push_back(describe(f));
        return r;
    }
    // Connected to QA1ABC, who called, with the TNC transparent (or in
    // converse mode, as the link began).
    void caller_linked(bool transparent = true) {
        modem('C', "QA1ABC", "QA1BBS", std::string("*** CONNECTED To Station QA1ABC\r\0", 33));
        if (!transparent) {
            shown();
            to_modem();
            return;
        }
        type("\x03");
        type("T\r");
        shown();
        to_modem();
    }
    // The modem answers the next `polls` queries of the outstanding count.
    void outstanding(int n, int polls = 1) {
        for (int i = 0; i < polls; ++i)
            modem('Y', "QA1BBS", "QA1ABC",
                  std::string(1, static_cast<char>(n)) + std::string(3, '\0'));
    }
};

}  // namespace sola::agw
