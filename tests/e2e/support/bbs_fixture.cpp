// The running BBS of the end-to-end tests. Both programs run on the same
// clock scale, so the guard times of the TNC escape still agree.
#include "support/bbs_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include "platform/encoding.h"
#include "sim/escaped_text.h"
#include "support/tools.h"
#include "tests/support/faketime.h"

namespace sola::e2e {
namespace {

constexpr int START_MS = 20000;

// The payload of a control answer "OK ...", as bytes.
std::string ok_bytes(const std::string& answer) {
    if (answer.rfind("OK", 0) != 0) throw std::runtime_error("tncsim answered: " + answer);
    const auto bytes = sim::unescape_bytes(answer.size() > 3 ? answer.substr(3) : "");
    if (!bytes) throw std::runtime_error("tncsim answered badly escaped bytes: " + answer);
    return *bytes;
}

// `sola` with its arguments, on a clock `faster` times as fast. libfaketime
// is preloaded rather than run through the faketime wrapper, so that the
// process is the server itself and a signal reaches it.
ProcessOptions server_options(const std::string& cwd, int faster, const std::string& date,
                              bool stdin_pipe) {
    ProcessOptions o;
    o.program = program_path("sola");
    o.args = {"--headless"};
    o.env = testing_support::clock_env(faster, date);
    o.cwd = cwd;
    o.stdin_pipe = stdin_pipe;
    return o;
}

}  // namespace

std::vector<std::string> network_tncs(const std::vector<std::string>& calls, int ports) {
    std::vector<std::string> tncs;
    for (const std::string& c : calls)
        for (int p = 1; p <= ports; ++p) tncs.push_back(c + "-" + std::to_string(p));
    return tncs;
}

std::string sjis(std::string_view utf8) {
    return platform::utf8_to_cp932(utf8);
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

BbsFixture::BbsFixture(BbsOptions options) : options_(std::move(options)) {}

BbsFixture::~BbsFixture() {
    if (server_ && server_->running()) stop();
}

std::string BbsFixture::tnc_call(int port) const {
    return options_.call + "-" + std::to_string(port);
}

void BbsFixture::prepare() {
    if (prepared_) return;
    prepared_ = true;
    if (!options_.shared_sim && options_.devices.empty()) {
        TncSim::Options so;
        for (int p = 1; p <= options_.ports; ++p) so.tncs.push_back(tnc_call(p));
        so.faster = options_.faster;
        sim_ = std::make_unique<TncSim>(so);
    }

    std::string config = "BBS " + options_.call +
                         "\r\nNAME Fixture BBS\r\nSYS QA9SYS\r\n"
                         "DAT dat/\r\nMSG msg/\r\nTNC tnc/\r\nHLP hlp/\r\n";
    for (int p = 1; p <= options_.ports; ++p) {
        const std::string device =
            options_.devices.empty() ? sim().device(tnc_call(p)) : options_.devices.at(p - 1);
        config += "DEVICE" + std::to_string(p) + " " + device + "\r\n";
    }
    for (const std::string& line : options_.config) config += line + "\r\n";
    dir_.write("CONFIG.BBS", config);
    dir_.make_dir("dat");
    dir_.make_dir("msg");
    dir_.make_dir("hlp");
    // Echo off, as a BBS's TNC runs: the "T" that starts a session must not
    // reach the caller's first line.
    if (!dir_.exists("tnc/start.tnc")) dir_.write("tnc/start.tnc", "ECHO OFF\r\n");

    const ToolRun setup = run_tool("solsetup", dir_);
    if (setup.code != 0) throw std::runtime_error("solsetup failed: " + setup.out + setup.err);
    Process first(server_options(dir_.path(), 1, options_.date, false));
    if (first.wait(START_MS) != 0) throw std::runtime_error("first start failed: " + first.err());
    if (!dir_.exists("dat/USER.DAT")) throw std::runtime_error("the first start made no USER.DAT");
}

void BbsFixture::launch() {
    prepare();
    ProcessOptions o = server_options(dir_.path(), options_.faster, options_.date, true);
    o.env.insert(o.env.end(), options_.server_env.begin(), options_.server_env.end());
    server_ = std::make_unique<Process>(o);
}

void BbsFixture::start() {
    launch();
    for (int p = 1; p <= options_.ports; ++p) {
        for (int waited = 0; !tnc_wait(p, "CONOK ON\r", 250); waited += 250) {
            if (!server_->running() || waited > START_MS) {
                throw std::runtime_error("port " + std::to_string(p) +
                                         " did not start: " + server_->out() + server_->err());
            }
        }
    }
}

int BbsFixture::stop() {
    server_->signal(SIGTERM);
    return server_->wait(START_MS).value_or(-1);
}

std::unique_ptr<Caller> BbsFixture::call(std::string_view callsign, int port) {
    auto caller = std::make_unique<Caller>(sim().caller_port());
    EXPECT_TRUE(caller->connect(callsign, tnc_call(port)))
        << "no connect for " << callsign << ": " << caller->link().received();
    return caller;
}

void BbsFixture::send_raw(std::string_view callsign, std::string_view bytes) {
    const std::string answer =
        sim().control("SEND " + std::string(callsign) + " " + sim::escape_bytes(bytes));
    EXPECT_EQ(answer, "OK");
}

std::string BbsFixture::tnc_received(int port) {
    return ok_bytes(sim().control("FROMBBS " + tnc_call(port)));
}

bool BbsFixture::tnc_wait(int port, std::string_view text, int timeout_ms) {
    if (options_.tnc_wait) return options_.tnc_wait(port, text, timeout_ms);
    // tncsim counts the wait on its own clock, which may run faster.
    const std::string answer =
        sim().control("WAITBBS " + tnc_call(port) + " " +
                      std::to_string(timeout_ms * options_.faster) + " " + sim::escape_bytes(text));
    return answer.rfind("OK", 0) == 0;
}

bool BbsFixture::logged_out(int port, int timeout_ms) {
    // The beacon text runs on past its pass character to the list's CR.
    return tnc_wait(port, " SOLA> Mail For:\x16\r", timeout_ms) && tnc_wait(port, "\r", timeout_ms);
}

std::string BbsFixture::beacon(int port) {
    return ok_bytes(sim().control("BEACON " + tnc_call(port)));
}

}  // namespace sola::e2e
