// A command on one port answered while another port streams a long help
// text, in one process on channels paced like a local serial port at 9600
// bit/s: a byte takes 1/960 s to leave, and the transmitter counts as empty
// once less than 10 ms of line time is queued, as the tty channel counts its
// driver's output queue. (port_latency measures the same
// over tncsim's network channels, whose transmitter is empty as soon as a
// byte is queued.) The real scheduler runs COMMANDLOOP on ports 1 and 2; the
// caller on port 1 asks for a help section of some 190 KB, and while it goes
// out the caller on port 2 types JP twenty times. The figures: the time from
// the carriage return of JP to the first byte of its answer on the line
// (budget 100 ms) and to the whole answer, and the rate at which port 1
// streamed meanwhile, against the line's 960 bytes a second.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "platform/serial/channel.h"
#include "server/core/scheduler.h"
#include "server/session/command_loop.h"
#include "server/tnc/channel_routines.h"

using namespace sola;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double BUDGET_MS = 100;
constexpr int BYTES_PER_SECOND = 960;
constexpr int COMMANDS = 20;

// A line that takes one byte every 1/960 s, with carrier on: a connected
// caller behind a TNC on a 9600 bit/s serial line.
class PacedChannel final : public platform::Channel {
  public:
    void inject(std::string_view bytes) { rx_.insert(rx_.end(), bytes.begin(), bytes.end()); }
    std::string sent;

    void configure(int) override {}
    void set_flow_control(bool) override {}
    void flush() override { rx_.clear(); }
    std::size_t waiting() override { return rx_.size(); }
    bool read_byte(std::uint8_t& b) override {
        if (rx_.empty()) return false;
        b = static_cast<std::uint8_t>(rx_.front());
        rx_.pop_front();
        return true;
    }
    void write_byte(std::uint8_t b) override {
        sent.push_back(static_cast<char>(b));
        free_at_ = std::max(free_at_, Clock::now()) + PER_BYTE;
    }
    bool cts() override { return true; }
    bool dcd() override { return true; }
    bool dsr() override { return true; }
    bool tx_ready() override { return Clock::now() + EMPTY_WITHIN >= free_at_; }
    bool tx_empty() override { return Clock::now() + EMPTY_WITHIN >= free_at_; }
    bool overrun() override { return false; }
    void reset_errors() override {}
    void hold() override {}
    void release() override {}
    bool exists() override { return true; }
    int fd() const override { return -1; }

  private:
    static constexpr auto PER_BYTE = std::chrono::microseconds(1'000'000 / BYTES_PER_SECOND);
    static constexpr auto EMPTY_WITHIN = std::chrono::milliseconds(10);
    std::deque<char> rx_;
    Clock::time_point free_at_ = Clock::now();
};

PacedChannel* channel[3] = {};
std::size_t ANSWER_BYTES = 0;  // the last JP answer with its prompt

void idle() {
    for (;;) {
        WAITING();
        NEXTTASK();
    }
}

// A caller in expert mode (the short prompt), then nothing more.
void session() {
    CONN[CN] = true;
    CONCALL[CN] = CN == 1 ? "QA1ABC" : "QA2XYZ";
    COMMODE[CN] = EXPARTMODE;
    COMMANDLOOP();
    idle();
}

// Runs cycles until pred holds; the time it took.
template <typename Pred>
double run_until(Pred pred) {
    const auto start = Clock::now();
    while (!pred()) SWITCHTASK();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/sola-bench-help-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    {
        std::ofstream hlp(dir + "/SOLA.HLP", std::ios::binary);
        hlp << "@_@\r\n";
        for (int i = 0; i < 3000; ++i)
            hlp << "Line " << i << " of the general help, long enough to fill the link.\r\n";
    }

    INITSOLADEF();
    LOADTEXTS();
    CONSOLEINIT(ConsoleMode::Memory);
    SECCNT = 1000;
    TIMEOUTMIN = 2;
    PATH_DAT = dir + "/";
    PATH_HLP = dir + "/";
    for (int p = 1; p <= 2; ++p) {
        auto owned = std::make_unique<PacedChannel>();
        channel[p] = owned.get();
        ATTACHCHANNEL(p, std::move(owned));
        TNCCONNECTED[p] = true;
    }
    CREATETASK(idle, 0);
    CREATETASK(session, 1);
    CREATETASK(session, 2);
    CREATETASK(idle, 3);
    CREATETASK(idle, 4);

    // Both prompts out, then the help on port 1 well under way.
    run_until([] { return channel[1]->sent.size() >= 9 && channel[2]->sent.size() >= 9; });
    channel[1]->inject("H\r");
    run_until([] { return channel[1]->sent.size() >= 1000; });

    std::vector<double> first, whole;
    std::size_t answer_start = 0;
    const std::size_t streamed_before = channel[1]->sent.size();
    const auto streaming_since = Clock::now();
    for (int i = 0; i < COMMANDS; ++i) {
        PacedChannel& c = *channel[2];
        const std::size_t from = c.sent.size();
        answer_start = from;
        c.inject("JP\r");
        first.push_back(run_until([&] { return c.sent.size() > from; }));
        whole.push_back(first.back() + run_until([&] {
                            return c.sent.find("Task-2 >\r", from) != std::string::npos;
                        }));
        run_until([start = Clock::now()] {
            return Clock::now() - start > std::chrono::milliseconds(50);
        });
    }
    ANSWER_BYTES = channel[2]->sent.size() - answer_start;
    const double seconds = std::chrono::duration<double>(Clock::now() - streaming_since).count();
    const double streamed =
        static_cast<double>(channel[1]->sent.size() - streamed_before) / seconds;

    std::printf("help_stream: JP on port 2 while port 1 streams help at %.0f bytes/s\n", streamed);
    std::printf("  first answer byte: median %.1f ms, max %.1f ms (budget %.0f ms)\n",
                percentile(first, 0.5), percentile(first, 1.0), BUDGET_MS);
    std::printf("  whole answer (%zu bytes, line %d bytes/s): median %.1f ms, max %.1f ms\n",
                ANSWER_BYTES, BYTES_PER_SECOND, percentile(whole, 0.5), percentile(whole, 1.0));
    std::printf("  %s\n", percentile(first, 1.0) <= BUDGET_MS ? "within budget" : "OVER BUDGET");

    DROPTASKS();
    for (int p = 1; p <= 2; ++p) ATTACHCHANNEL(p, nullptr);
    std::filesystem::remove_all(dir);
    return 0;
}
