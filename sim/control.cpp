// The control port: one command a line, one answer a line, for tests and
// demos. Answers begin with "OK", "BUSY", "FAIL", "TIMEOUT" or "ERR"; byte
// strings in them are escaped (escaped_text.h). Commands that wait for the
// simulation (CONNECT, DISCONNECT, WAIT, WAITBBS) answer when it is done.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "sim/ascii.h"
#include "sim/callsign.h"
#include "sim/escaped_text.h"
#include "sim/simulator.h"

namespace sola::sim {

// Each line is cut into at most three words and a remainder, and control_line picks a branch by
// the upper-cased first word. Most branches act at once and return their answer. Commands that
// must wait push a Wait onto waits_ and return an empty string in place of an answer; check_waits
// later tests every Wait against the current state, answers the settled ones and removes them.
// wait_deadline gives the earliest time at which one of them can expire.
const char* const CONTROL_HELP =
    "Control port commands (one a line; answers OK ..., BUSY, FAIL ..., TIMEOUT ..., ERR ...;\n"
    "byte strings are escaped: \\\\ \\r \\n \\t \\xHH):\n"
    "  TNC ADD CALL [PORT]          add a simulated TNC; answers OK PORT\n"
    "  TNCS                         OK CALL:PORT ...\n"
    "  STATION CALL [ACCEPT|BUSY|SILENT]\n"
    "                               a station on the air that TNCs can call\n"
    "  CONNECT STATION TNC [VIA D1,D2]\n"
    "                               the station calls the TNC; answers OK CONNECTED,\n"
    "                               BUSY, or FAIL retry count exceeded\n"
    "  SEND STATION TEXT            the station sends TEXT (escaped; add \\r yourself)\n"
    "  READ STATION                 OK and what it received since the last read\n"
    "  WAIT STATION MS TEXT         waits until the station has received TEXT; answers OK\n"
    "                               and everything up to it (consumed), or TIMEOUT and\n"
    "                               what is unread\n"
    "  DISCONNECT STATION           the station ends its link; answers when it is down\n"
    "  STATE CALL                   a TNC's mode, link, lines and port settings, or a\n"
    "                               station's link\n"
    "  BEACON TNC                   OK and the TNC's beacon text\n"
    "  FROMBBS TNC / TOBBS TNC      OK and every byte the TNC received from / sent to\n"
    "                               its BBS\n"
    "  WAITBBS TNC MS TEXT          waits until the TNC has received TEXT from its BBS\n"
    "                               (after what earlier WAITBBS took); OK and the bytes\n"
    "                               up to it, or TIMEOUT\n"
    "  CLEAR TNC                    empties the TNC's transcripts\n"
    "  FAULT TNC NONE | DROPAFTER N | REFUSE ON|OFF | SILENT ON|OFF | POWER ON|OFF |\n"
    "            DELAY MS | SPEED BYTES_PER_SECOND\n"
    "  TELNET CALL PORT LOGIN PASSWORD\n"
    "                               a station on the air that is another BBS's telnet\n"
    "                               port 127.0.0.1:PORT: a connect to it logs in there\n"
    "                               with LOGIN and PASSWORD and then carries its lines\n"
    "  GATEWAY CALL TNC [PORT]      a TCP port whose callers (a BBS calling out over\n"
    "                               telnet) become station CALL calling TNC; OK PORT\n"
    "  RETRYTIME MS                 how long an unanswered connect tries\n"
    "  AIRBYTES                     OK and the bytes all links have carried so far\n"
    "  HELP, QUIT, SHUTDOWN\n";

namespace {

// The first n blank-separated words, and the rest of the line after them
// (with the one blank that separates it).
std::vector<std::string> split(const std::string& line, std::size_t n, std::string& rest) {
    // Runs of blanks before a word are skipped, but just one blank is taken off in front of the
    // rest, so further blanks there survive. With n = 3, "WAIT X 500  hi" gives WAIT, X and 500,
    // and the rest is " hi".
    std::vector<std::string> w;
    std::size_t i = 0;
    while (w.size() < n) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        // find gives npos for the last word on the line; min turns that into the line's length, so
        // i never passes the end.
        const std::size_t j = std::min(line.find(' ', i), line.size());
        w.push_back(line.substr(i, j - i));
        i = j;
    }
    rest = i < line.size() ? line.substr(i + 1) : std::string();
    return w;
}

// Digits only, so a sign, a blank or trailing text gives nothing. The limit of nine digits keeps
// the value at 999999999 or less, which fits a 32-bit long, so stol cannot throw.
std::optional<long> number(const std::string& s) {
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), ::isdigit))
        return std::nullopt;
    return std::stol(s);
}

// Either case is accepted; an empty string or a word with a blank after it gives nothing.
std::optional<bool> on_off(const std::string& s) {
    const std::string u = upper_ascii(s);
    if (u == "ON") return true;
    if (u == "OFF") return false;
    return std::nullopt;
}

const char* mode_name(Tnc::Mode m) {
    switch (m) {
        case Tnc::Mode::Command:
            return "command";
        case Tnc::Mode::Converse:
            return "converse";
        case Tnc::Mode::Transparent:
            return "transparent";
    }
    return "?";
}

}  // namespace

// Returns the answer, or an empty string when a Wait was queued; client is the id that check_waits
// later answers to. Commands that need no existing TNC or station are handled first, then the name
// is looked up once for all the others.
std::string Simulator::control_line(int client, const std::string& line, Ms now) {
    std::string rest;
    const std::vector<std::string> w = split(line, 3, rest);
    if (w.empty()) return "ERR empty line";
    const std::string cmd = upper_ascii(w[0]);
    // A missing word reads as empty instead of indexing past w, so a short command ends in its
    // usage error. call_arg also gives empty for a callsign that does not parse, so one empty()
    // test covers both cases.
    auto arg = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
    auto call_arg = [&](std::size_t i) { return normal_callsign(arg(i)).value_or(""); };
    // The words after the first two, rejoined, for commands with free text.
    auto text_from = [&](std::size_t i) {
        // Blanks inside the text survive, because the rest keeps its own: "SEND X a  b" has the
        // words SEND, X, a and the rest " b", rejoined as "a  b". Blanks ahead of the text are
        // lost; a client that needs them writes \x20.
        std::string t;
        for (std::size_t k = i; k < w.size(); ++k) t += (t.empty() ? "" : " ") + w[k];
        if (!rest.empty()) t += (t.empty() ? "" : " ") + rest;
        return t;
    };

    if (cmd == "HELP") {
        std::string one = CONTROL_HELP;
        // An answer is one line, so the line breaks of the help text become blanks.
        std::replace(one.begin(), one.end(), '\n', ' ');
        return "OK " + one;
    }
    if (cmd == "QUIT") {
        for (auto& c : clients_) {
            if (c->id == client) c->conn.close();
        }
        return "OK";
    }
    if (cmd == "SHUTDOWN") {
        // Only a flag is set, so this command still returns its answer; the main loop looks at the
        // simulator's state between steps.
        stop_ = true;
        return "OK";
    }
    if (cmd == "RETRYTIME") {
        const auto ms = number(arg(1));
        if (!ms) return "ERR RETRYTIME MS";
        radio_.retry_ms = *ms;
        return "OK";
    }
    if (cmd == "AIRBYTES") return "OK " + std::to_string(radio_.carried_total());
    if (cmd == "TNCS") {
        std::string r = "OK";
        for (const auto& t : tncs_)
            r += " " + t->tnc->callsign() + ":" + std::to_string(t->server->port());
        return r;
    }
    if (cmd == "TNC") {
        const std::string call = call_arg(2);
        if (upper_ascii(arg(1)) != "ADD" || call.empty()) return "ERR TNC ADD CALL [PORT]";
        if (radio_.find(call) != nullptr) return "ERR " + call + " is on the air already";
        // CALL is the third word, so the port is the whole rest of the line, and anything after
        // the number makes it a bad port. Without one, 0 is passed on.
        const auto port = rest.empty() ? std::optional<long>(0) : number(rest);
        if (!port || *port > 65535) return "ERR bad port";
        try {
            // The port is read back from the server because a request for 0 is served on a free
            // port. An exception from add_tnc becomes an ERR answer, so a failed command does not
            // end the simulator.
            return "OK " + std::to_string(add_tnc(call, static_cast<int>(*port)).server->port());
        } catch (const std::exception& e) {
            return std::string("ERR ") + e.what();
        }
    }
    // The two commands share a layout but not its meaning: the third word is the port for TELNET
    // and the TNC for GATEWAY, whose optional port comes from the rest. A call held by an ordinary
    // station or a TNC is refused; one held by a peer that is neither passes, so both commands can
    // be given for the same call.
    if (cmd == "TELNET" || cmd == "GATEWAY") {
        const std::string call = call_arg(1);
        const bool out = cmd == "TELNET";
        std::string beyond;
        // TELNET must find exactly two words here and nothing beyond them, so a login or password
        // cannot contain a blank.
        const std::vector<std::string> more = split(rest, 2, beyond);
        if (call.empty() || arg(2).empty() || (out && more.size() != 2) || !beyond.empty())
            return out ? "ERR TELNET CALL PORT LOGIN PASSWORD" : "ERR GATEWAY CALL TNC [PORT]";
        // Both ways of one BBS share its station.
        if (Peer* p = radio_.find(call); p != nullptr && (station(call) != nullptr || tnc(call)))
            return "ERR " + call + " is on the air already";
        const auto port = number(out ? arg(2) : more.empty() ? "0" : more[0]);
        if (!port || *port > 65535) return "ERR bad port";
        if (out) {
            gateway_.dial_out(call, static_cast<int>(*port), {more[0], more[1]});
            return "OK";
        }
        // This name hides the member function tnc() until the block ends, so lookups by callsign
        // have to come before it. Only the form of the callsign is checked here, not whether such
        // a TNC exists.
        const std::string tnc = call_arg(2);
        if (tnc.empty()) return "ERR bad TNC callsign";
        try {
            return "OK " + std::to_string(gateway_.dial_in(call, tnc, static_cast<int>(*port)));
        } catch (const std::exception& e) {
            return std::string("ERR ") + e.what();
        }
    }
    if (cmd == "STATION") {
        const std::string call = call_arg(1);
        if (call.empty()) return "ERR STATION CALL [ACCEPT|BUSY|SILENT]";
        const std::string how = upper_ascii(arg(2));
        // Accept is the default even for a station that exists already: STATION X BUSY followed by
        // a plain STATION X sets X back to accepting.
        Peer::Answer mode = Peer::Answer::Accept;
        if (how == "BUSY") mode = Peer::Answer::Busy;
        if (how == "SILENT") mode = Peer::Answer::Silent;
        if (!how.empty() && how != "ACCEPT" && how != "BUSY" && how != "SILENT")
            return "ERR bad answer mode";
        Station* s = station(call);
        if (s == nullptr && radio_.find(call) != nullptr) return "ERR " + call + " is a TNC";
        if (s == nullptr) s = &add_station(call);
        s->set_mode(mode);
        return "OK";
    }

    // Everything below names a TNC or a station.
    static const char* const named[] = {"CONNECT", "SEND",    "READ",  "DISCONNECT",
                                        "WAIT",    "WAITBBS", "STATE", "BEACON",
                                        "FROMBBS", "TOBBS",   "CLEAR", "FAULT"};
    // This gate gives an unknown word its own error before any name is looked at. A new command
    // that names a TNC or station must be added to the list or it is refused here, and the FAULT
    // code at the end relies on the list, since it takes whatever the branches before it left
    // over.
    if (std::none_of(std::begin(named), std::end(named), [&](const char* n) { return cmd == n; })) {
        return "ERR unknown command " + w[0];
    }
    const std::string name = call_arg(1);
    // Either pointer may be null, and each branch tests the one it needs. The name is empty for a
    // malformed callsign, which is why the errors below mostly quote arg(1), the word as typed.
    TncSlot* t = tnc(name);
    Station* st = station(name);
    // Queues a Wait and returns the empty string that the caller passes on. It keeps the name and
    // not a pointer, so check_waits looks the station or TNC up afresh and can answer when it is
    // gone.
    auto wait = [&](Wait::Kind kind, std::string needle, Ms deadline) {
        auto x = std::make_unique<Wait>();
        x->client = client;
        x->kind = kind;
        x->name = name;
        x->needle = std::move(needle);
        x->deadline = deadline;
        waits_.push_back(std::move(x));
        return std::string();
    };

    if (cmd == "CONNECT") {
        const std::string target = call_arg(2);
        if (name.empty() || target.empty()) return "ERR CONNECT STATION TNC [VIA D1,D2]";
        if (t != nullptr) return "ERR " + name + " is a TNC";
        ConnectTarget ct;
        // The VIA part, if any, is still in the rest, so it is joined to the normalized callsign
        // again and parsed as one target.
        if (parse_target(target + (rest.empty() ? "" : " " + rest), ct) != TargetError::None) {
            return "ERR bad VIA path";
        }
        if (st == nullptr) st = &add_station(name);
        if (st->connected()) return "ERR " + name + " is connected";
        // Must come before connect: check_waits takes a set last_outcome as the result of this
        // attempt, so a BUSY left from an earlier call would otherwise end the new wait at once.
        st->last_outcome.reset();
        st->connect(ct.call, ct.via, now);
        // There is no deadline of its own; the wait ends when the station is connected or its
        // last_outcome is set.
        return wait(Wait::Kind::Connect, {}, NEVER);
    }
    if (cmd == "SEND") {
        if (st == nullptr) return "ERR no station " + arg(1);
        const auto bytes = unescape_bytes(text_from(2));
        if (!bytes) return "ERR bad escape";
        if (!st->connected()) return "ERR not connected";
        st->send(*bytes, now);
        return "OK";
    }
    if (cmd == "READ") {
        if (st == nullptr) return "ERR no station " + arg(1);
        // take removes what it returns, so bytes handed out by READ or by a successful WAIT do not
        // appear again.
        return "OK " + escape_bytes(st->take(st->unread().size()));
    }
    if (cmd == "DISCONNECT") {
        if (st == nullptr) return "ERR no station " + arg(1);
        // A call still being set up counts as a link to end. check_waits uses the same test for
        // the Disconnect wait, so both agree on when the station is down.
        if (!st->connected() && !radio_.connecting(st)) return "OK";
        st->disconnect(now);
        return wait(Wait::Kind::Disconnect, {}, NEVER);
    }
    if (cmd == "WAIT" || cmd == "WAITBBS") {
        const bool bbs = cmd == "WAITBBS";
        if (bbs ? t == nullptr : st == nullptr)
            return "ERR no " + std::string(bbs ? "TNC " : "station ") + arg(1);
        const auto ms = number(arg(2));
        const auto needle = unescape_bytes(rest);
        // An empty needle is refused because it would match at once, whatever had been received.
        if (!ms || !needle || needle->empty()) return "ERR " + cmd + " NAME MS TEXT";
        // The deadline is absolute. With 0 ms the first check still looks for the text, and
        // answers TIMEOUT only if it is not there.
        return wait(bbs ? Wait::Kind::Bbs : Wait::Kind::Station, *needle, now + *ms);
    }
    if (cmd == "STATE") {
        if (st != nullptr) return "OK link=" + (st->connected() ? st->remote() : std::string("-"));
        if (t == nullptr) return "ERR no TNC or station " + arg(1);
        Tnc& n = *t->tnc;
        const Tnc::Lines l = n.lines();
        const auto& set = t->server->settings();
        std::ostringstream o;
        o << "OK mode=" << mode_name(n.mode()) << " link=" << (n.connected() ? n.remote() : "-")
          << " mycall=" << n.callsign() << " conok=" << n.param("CONOK")
          << " echo=" << n.param("ECHO") << " power=" << (n.powered() ? "on" : "off")
          << " dsr=" << l.dsr << " cd=" << l.cd << " cts=" << l.cts
          << " client=" << t->server->has_client() << " baud=" << set.baud;
        return o.str();
    }
    if (t == nullptr) return "ERR no TNC " + arg(1);
    Tnc& n = *t->tnc;
    if (cmd == "BEACON") return "OK " + escape_bytes(n.btext());
    if (cmd == "FROMBBS") return "OK " + escape_bytes(n.from_host());
    if (cmd == "TOBBS") return "OK " + escape_bytes(n.to_host());
    if (cmd == "CLEAR") {
        n.clear_transcripts();
        // wait_from is an offset into the transcript just emptied. Left at 50, it would be cut
        // down to the new length of, say, 10, and WAITBBS would skip those 10 new bytes.
        t->wait_from = 0;
        return "OK";
    }
    // What is left is FAULT.
    const std::string what = upper_ascii(arg(2));
    // The rest is read both as a number and as ON or OFF, and each branch requires the form it
    // uses. A missing or wrong value therefore matches no branch and reaches the usage error.
    const auto num = number(rest);
    const auto flag = on_off(rest);
    // Undoes every fault the other branches can set; for speed and drop-after, 0 stands for
    // unlimited and never. It also switches the TNC on if POWER OFF had been given.
    if (what == "NONE") {
        n.set_silent(false);
        n.set_refuse(false);
        n.set_delay(0);
        n.set_speed(0);
        n.set_drop_after(0);
        n.power(true, now);
    } else if (what == "DROPAFTER" && num) {
        n.set_drop_after(*num);
    } else if (what == "DELAY" && num) {
        n.set_delay(*num);
    } else if (what == "SPEED" && num) {
        n.set_speed(*num);
    } else if (what == "REFUSE" && flag) {
        n.set_refuse(*flag);
    } else if (what == "SILENT" && flag) {
        n.set_silent(*flag);
    } else if (what == "POWER" && flag) {
        n.power(*flag, now);
    } else {
        return "ERR FAULT TNC NONE|DROPAFTER N|REFUSE ON|OFF|SILENT ON|OFF|POWER ON|OFF|DELAY "
               "MS|SPEED BPS";
    }
    return "OK";
}

void Simulator::check_waits(Ms now) {
    std::vector<std::pair<int, std::string>> done;
    // Waits are tested in the order they were queued. If two of them want the same text from one
    // station, the older takes the bytes and the younger goes on waiting.
    for (auto it = waits_.begin(); it != waits_.end();) {
        Wait& x = **it;
        // Stays unset while the wait is still pending; setting it is what ends the wait below.
        std::optional<std::string> a;
        Station* st = station(x.name);
        TncSlot* t = tnc(x.name);
        switch (x.kind) {
            case Wait::Kind::Connect:
                // CONNECT cleared last_outcome, and an unset optional equals none of these values,
                // so the wait stays pending until an outcome is recorded. Being connected is
                // tested first and wins over a recorded outcome.
                if (st == nullptr) {
                    a = "ERR station gone";
                } else if (st->connected()) {
                    a = "OK CONNECTED";
                } else if (st->last_outcome == Station::Event::Busy) {
                    a = "BUSY";
                } else if (st->last_outcome == Station::Event::Failed) {
                    a = "FAIL retry count exceeded";
                } else if (st->last_outcome == Station::Event::Disconnected) {
                    a = "FAIL disconnected";
                }
                break;
            case Wait::Kind::Disconnect:
                if (st == nullptr || (!st->connected() && !radio_.connecting(st))) a = "OK";
                break;
            case Wait::Kind::Station:
                if (st == nullptr) {
                    a = "ERR station gone";
                } else if (const auto at = st->unread().find(x.needle); at != std::string::npos) {
                    a = "OK " + escape_bytes(st->take(at + x.needle.size()));
                } else if (now >= x.deadline) {
                    // A timeout shows the unread bytes without taking them, so a later READ or
                    // WAIT still gets them.
                    a = "TIMEOUT " + escape_bytes(st->unread());
                }
                break;
            case Wait::Kind::Bbs:
                if (t == nullptr) {
                    a = "ERR TNC gone";
                } else {
                    const std::string& from = t->tnc->from_host();
                    // Nothing is removed from the transcript; wait_from marks how far earlier
                    // waits have got. The min keeps start within the string, since substr throws
                    // beyond its end.
                    const std::size_t start = std::min(t->wait_from, from.size());
                    if (const auto at = from.find(x.needle, start); at != std::string::npos) {
                        // With "login:pass:" received, a wait for "login:" moves the mark to 6;
                        // the next one, for "pass:", searches from 6 and returns those 5 bytes. A
                        // timeout leaves the mark where it was.
                        const std::size_t end = at + x.needle.size();
                        a = "OK " + escape_bytes(from.substr(start, end - start));
                        t->wait_from = end;
                    } else if (now >= x.deadline) {
                        a = "TIMEOUT " + escape_bytes(from.substr(start));
                    }
                }
                break;
        }
        if (a) {
            done.emplace_back(x.client, *a);
            // This destroys the Wait that x refers to, so its client id is copied into done first.
            it = waits_.erase(it);
        } else {
            ++it;
        }
    }
    // Answers go out after the loop, so nothing that answer does can upset the iterator over
    // waits_.
    for (const auto& [client, text] : done) answer(client, text);
}

Ms Simulator::wait_deadline() const {
    // NEVER is the result with no waits, and Connect and Disconnect waits carry it too, so only
    // WAIT and WAITBBS bring the time nearer.
    Ms next = NEVER;
    for (const auto& x : waits_) next = std::min(next, x->deadline);
    return next;
}

}  // namespace sola::sim
