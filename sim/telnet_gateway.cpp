// The two kinds of telnet gateway and their login dialogue.
#include "sim/telnet_gateway.h"

#include <algorithm>

#include "sim/station.h"
#include "sim/telnet_text.h"

namespace sola::sim {

namespace {

// The BBS has asked for something: the text names it and ends in ":".
bool asks_for(const std::string& seen, const std::string& what) {
    const std::size_t end = seen.find_last_not_of(' ');
    return end != std::string::npos && seen[end] == ':' && seen.find(what) != std::string::npos;
}

}  // namespace

class TelnetGateway::DialOut : public Peer {
  public:
    DialOut(Radio& radio, std::string call, int port, Login login)
        : radio_(radio), call_(std::move(call)), port_(port), login_(std::move(login)) {
        radio_.attach(this);
    }
    ~DialOut() override { radio_.detach(this, now_); }
    DialOut(const DialOut&) = delete;
    DialOut& operator=(const DialOut&) = delete;

    const Connection* conn() const { return conn_.get(); }

    std::string callsign() const override { return call_; }
    Answer answer(const std::string&) override {
        return conn_ || radio_.linked(this) ? Answer::Busy : Answer::Accept;
    }
    void link_up(const std::string&, const std::vector<std::string>&, Ms now) override {
        now_ = now;
        const int fd = connect_loopback(port_);
        if (fd < 0) {
            radio_.disconnect(this, now);
            return;
        }
        conn_ = std::make_unique<Connection>(fd);
        decoder_ = TelnetDecoder();
        phase_ = Phase::Callsign;
        seen_.clear();
        held_.clear();
    }
    void link_down(LinkEnd, Ms now) override {
        now_ = now;
        conn_.reset();
    }
    void receive(std::string_view data, Ms now) override {
        now_ = now;
        if (!conn_) return;
        if (phase_ == Phase::Online) {
            conn_->write(telnet_encode(data));
        } else {
            held_ += data;  // typed ahead of the login: sent once it is done
        }
    }

    void readable(Ms now) {
        now_ = now;
        std::string raw;
        const bool alive = conn_->read_some(raw);
        take(decoder_.feed(raw), now);
        if (!alive) hang_up(now);
    }
    void flush(Ms now) {
        if (conn_ && !conn_->flush()) hang_up(now);
    }

  private:
    enum class Phase { Callsign, Password, Welcome, Online };

    void hang_up(Ms now) {
        conn_.reset();
        if (radio_.linked(this)) radio_.disconnect(this, now);
    }

    // The login is between the gateway and the BBS: nothing of it goes on
    // the air but a line the gateway did not expect (a refusal).
    void take(std::string text, Ms now) {
        if (phase_ == Phase::Online) {
            if (!text.empty()) radio_.send(this, text, now);
            return;
        }
        seen_ += text;
        if (phase_ == Phase::Callsign && asks_for(seen_, "allsign")) {
            conn_->write(login_.call + "\r");
            seen_.clear();
            phase_ = Phase::Password;
        } else if (phase_ == Phase::Password && asks_for(seen_, "assword")) {
            conn_->write(login_.password + "\r");
            seen_.clear();
            phase_ = Phase::Welcome;
        }
        for (std::size_t cr;
             phase_ == Phase::Welcome && (cr = seen_.find('\r')) != std::string::npos;) {
            const std::string line = seen_.substr(0, cr);
            seen_.erase(0, cr + 1);
            if (line.empty()) continue;
            phase_ = Phase::Online;
            conn_->write(telnet_encode(held_));
            held_.clear();
            std::string rest = std::move(seen_);
            seen_.clear();
            if (line.find("Logon Ok") == std::string::npos) rest = line + "\r" + rest;
            take(std::move(rest), now);
        }
    }

    Radio& radio_;
    std::string call_;
    int port_;
    Login login_;
    std::unique_ptr<Connection> conn_;
    TelnetDecoder decoder_;
    Phase phase_ = Phase::Callsign;
    std::string seen_;  // the BBS's text during the login
    std::string held_;  // the air's text during the login
    Ms now_ = 0;
};

struct TelnetGateway::Caller {
    explicit Caller(int fd) : conn(fd) {}
    Connection conn;
    std::unique_ptr<Station> station;
    TelnetDecoder decoder;
    std::string held;  // sent before the link to the TNC was up
    bool gone = false;
};

struct TelnetGateway::DialIn {
    DialIn(std::string call_, std::string tnc_, int port)
        : listener(port), call(std::move(call_)), tnc(std::move(tnc_)) {}
    Listener listener;
    std::string call, tnc;
    std::vector<std::unique_ptr<Caller>> callers;
};

TelnetGateway::TelnetGateway(Radio& radio) : radio_(radio) {}

TelnetGateway::~TelnetGateway() = default;

void TelnetGateway::dial_out(const std::string& call, int port, Login login) {
    outs_.push_back(std::make_unique<DialOut>(radio_, call, port, std::move(login)));
}

int TelnetGateway::dial_in(const std::string& call, const std::string& tnc, int port) {
    ins_.push_back(std::make_unique<DialIn>(call, tnc, port));
    return ins_.back()->listener.port();
}

std::vector<std::pair<int, bool>> TelnetGateway::fds() const {
    std::vector<std::pair<int, bool>> r;
    for (const auto& o : outs_) {
        if (o->conn() != nullptr) r.emplace_back(o->conn()->fd(), o->conn()->wants_write());
    }
    for (const auto& in : ins_) {
        r.emplace_back(in->listener.fd(), false);
        for (const auto& c : in->callers) {
            if (c->conn.open()) r.emplace_back(c->conn.fd(), c->conn.wants_write());
        }
    }
    return r;
}

void TelnetGateway::ready(int fd, bool readable, bool writable, Ms now) {
    for (auto& o : outs_) {
        if (o->conn() == nullptr || o->conn()->fd() != fd) continue;
        if (writable) o->flush(now);
        if (readable && o->conn() != nullptr) o->readable(now);
        return;
    }
    for (auto& in : ins_) {
        if (fd == in->listener.fd()) {
            const int cfd = in->listener.accept_one();
            if (cfd < 0) return;
            auto c = std::make_unique<Caller>(cfd);
            // One link per callsign on the air: a second caller is turned away.
            if (radio_.find(in->call) != nullptr) return;
            Caller& caller = *c;
            caller.station = std::make_unique<Station>(radio_, in->call, Peer::Answer::Busy);
            caller.station->on_event = [&caller](Station::Event e, std::string_view) {
                switch (e) {
                    case Station::Event::Connected:
                        caller.station->send(caller.held, now_ms());
                        caller.held.clear();
                        return;
                    case Station::Event::Data:
                        caller.conn.write(
                            telnet_encode(caller.station->take(caller.station->unread().size())));
                        return;
                    default:
                        caller.gone = true;
                        return;
                }
            };
            caller.station->connect(in->tnc, {}, now);
            in->callers.push_back(std::move(c));
            return;
        }
        for (auto& c : in->callers) {
            if (!c->conn.open() || c->conn.fd() != fd) continue;
            if (writable && !c->conn.flush()) c->conn.close();
            if (!readable || !c->conn.open()) return;
            std::string raw;
            const bool alive = c->conn.read_some(raw);
            const std::string text = c->decoder.feed(raw);
            if (c->station->connected()) {
                if (!text.empty()) c->station->send(text, now);
            } else {
                c->held += text;
            }
            if (!alive) {
                c->conn.close();
                if (c->station->connected() || radio_.connecting(c->station.get())) {
                    c->station->disconnect(now);
                } else {
                    c->gone = true;
                }
            }
            return;
        }
    }
}

void TelnetGateway::service(Ms now) {
    for (auto& o : outs_) o->flush(now);
    for (auto& in : ins_) {
        for (auto& c : in->callers) {
            if (c->conn.open() && !c->conn.flush()) c->conn.close();
            // The link has ended: what the TNC said last still goes out.
            if (c->gone && c->conn.open() && !c->conn.wants_write()) c->conn.close();
        }
        std::erase_if(in->callers, [&](const auto& c) {
            return !c->conn.open() &&
                   (c->gone || !(c->station->connected() || radio_.connecting(c->station.get())));
        });
    }
}

}  // namespace sola::sim
