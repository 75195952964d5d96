// The station of a BBS behind a telnet gateway, its login dialogue, and the
// listening ports of its calls.
#include "sim/telnet_gateway.h"

#include <algorithm>

#include "sim/telnet_text.h"

namespace sola::sim {

namespace {

// The BBS has asked for something: the text names it and ends in ":".
bool asks_for(const std::string& seen, const std::string& what) {
    const std::size_t end = seen.find_last_not_of(' ');
    return end != std::string::npos && seen[end] == ':' && seen.find(what) != std::string::npos;
}

}  // namespace

// One telnet connection at a time, either way.
class TelnetGateway::Bbs : public Peer {
  public:
    Bbs(Radio& radio, std::string call) : radio_(radio), call_(std::move(call)) {
        radio_.attach(this);
    }
    ~Bbs() override { radio_.detach(this, now_); }
    Bbs(const Bbs&) = delete;
    Bbs& operator=(const Bbs&) = delete;

    void set_dial_out(int port, Login login) {
        port_ = port;
        login_ = std::move(login);
    }
    const Connection* conn() const { return conn_.get(); }
    bool busy() const { return conn_ || radio_.linked(this) || radio_.connecting(this); }

    // The BBS called over TCP: its station calls the TNC.
    void dial_in(int fd, const std::string& tnc, Ms now) {
        now_ = now;
        conn_ = std::make_unique<Connection>(fd);
        decoder_ = TelnetDecoder();
        phase_ = Phase::Online;
        held_.clear();
        radio_.connect(this, tnc, {}, now);
    }

    std::string callsign() const override { return call_; }
    Answer answer(const std::string&) override {
        return port_ == 0 || busy() ? Answer::Busy : Answer::Accept;
    }
    void link_up(const std::string&, const std::vector<std::string>&, Ms now) override {
        now_ = now;
        if (conn_) {  // our own call went through
            if (!held_.empty()) radio_.send(this, held_, now);
            held_.clear();
            return;
        }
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
        if (radio_.linked(this) || radio_.connecting(this)) radio_.disconnect(this, now);
    }

    // The login is between the gateway and the BBS: nothing of it goes on
    // the air but a line the gateway did not expect (a refusal).
    void take(std::string text, Ms now) {
        if (phase_ == Phase::Online) {
            if (text.empty()) return;
            if (radio_.linked(this)) {
                radio_.send(this, text, now);
            } else {
                held_ += text;  // before our call is answered
            }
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
            if (line.find("Logon Ok") == std::string::npos) {
                rest = line + "\r" + rest;
            } else {
                rest.erase(0, rest.find_first_not_of('\r'));  // and its blank lines
            }
            take(std::move(rest), now);
        }
    }

    Radio& radio_;
    std::string call_;
    int port_ = 0;  // 0: not reachable by a connect
    Login login_;
    std::unique_ptr<Connection> conn_;
    TelnetDecoder decoder_;
    Phase phase_ = Phase::Online;
    std::string seen_;  // the BBS's text during the login
    std::string held_;  // what waits for the other side to be ready
    Ms now_ = 0;
};

struct TelnetGateway::DialIn {
    DialIn(Bbs& bbs_, std::string tnc_, int port)
        : bbs(bbs_), tnc(std::move(tnc_)), listener(port) {}
    Bbs& bbs;
    std::string tnc;
    Listener listener;
};

TelnetGateway::TelnetGateway(Radio& radio) : radio_(radio) {}

TelnetGateway::~TelnetGateway() = default;

TelnetGateway::Bbs& TelnetGateway::bbs(const std::string& call) {
    for (auto& s : stations_) {
        if (s->callsign() == call) return *s;
    }
    return *stations_.emplace_back(std::make_unique<Bbs>(radio_, call));
}

void TelnetGateway::dial_out(const std::string& call, int port, Login login) {
    bbs(call).set_dial_out(port, std::move(login));
}

int TelnetGateway::dial_in(const std::string& call, const std::string& tnc, int port) {
    auto in = std::make_unique<DialIn>(bbs(call), tnc, port);
    ins_.push_back(std::move(in));
    return ins_.back()->listener.port();
}

std::vector<std::pair<int, bool>> TelnetGateway::fds() const {
    std::vector<std::pair<int, bool>> r;
    for (const auto& s : stations_) {
        if (s->conn() != nullptr) r.emplace_back(s->conn()->fd(), s->conn()->wants_write());
    }
    for (const auto& in : ins_) r.emplace_back(in->listener.fd(), false);
    return r;
}

void TelnetGateway::ready(int fd, bool readable, bool writable, Ms now) {
    for (auto& s : stations_) {
        if (s->conn() == nullptr || s->conn()->fd() != fd) continue;
        if (writable) s->flush(now);
        if (readable && s->conn() != nullptr) s->readable(now);
        return;
    }
    for (auto& in : ins_) {
        if (fd != in->listener.fd()) continue;
        const int cfd = in->listener.accept_one();
        if (cfd < 0) return;
        // One link at a time: a call while the station is busy is turned away.
        if (in->bbs.busy()) {
            Connection refused(cfd);
            return;
        }
        in->bbs.dial_in(cfd, in->tnc, now);
        return;
    }
}

void TelnetGateway::service(Ms now) {
    for (auto& s : stations_) s->flush(now);
}

}  // namespace sola::sim
