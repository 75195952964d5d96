// A small bench for code that runs inside a port task: the real scheduler
// with five tasks (the one under test and four that only wait), an
// in-memory channel on the port, and a scripted TNC on the channel's far
// end that answers when the server has sent a given text. The time base is
// set to 20 ticks a second, so the protocol's guard times cost a fiftieth.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/soladef.h"
#include "platform/serial/memory_channel.h"
#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"

namespace sola::testing {

class PortHarness {
  public:
    explicit PortHarness(int port = 1) : port_(port) {
        INITSOLADEF();
        CONSOLEINIT(ConsoleMode::Memory);
        SECCNT = 20;
        TIMEOUTMIN = 1;  // 1200 ticks: 1.2 s at this rate
        KINDOFTNC[port] = 1;
        TNCCONNECTED[port] = true;
        auto owned = std::make_unique<platform::MemoryChannel>();
        tnc_ = owned.get();
        ATTACHCHANNEL(port, std::move(owned));
    }
    ~PortHarness() {
        DROPTASKS();
        for (int p = 1; p <= 3; ++p) ATTACHCHANNEL(p, nullptr);
        CN = 0;
    }

    platform::MemoryChannel& tnc() { return *tnc_; }

    // When the server has sent `trigger` (after what earlier rules matched),
    // the TNC runs `action` once. Rules fire in the order they were given.
    void on_sent(std::string trigger, std::function<void()> action) {
        rules_.push_back({std::move(trigger), std::move(action)});
    }
    void reply(std::string trigger, std::string bytes) {
        on_sent(std::move(trigger), [this, bytes] { tnc_->inject(bytes); });
    }

    // The next run also runs body once in another port's task, as that
    // port would at the same time, and waits for both to return.
    void beside(int port, std::function<void()> body) {
        side_port_ = port;
        side_body_ = std::move(body);
    }

    // Runs body as the port's task until it returns, or, for a body that
    // never returns (a task's entry procedure), until `until` holds after a
    // cycle; fails after 20 s.
    void run(std::function<void()> body, std::function<bool()> until = {}) {
        body_ = std::move(body);
        done_ = false;
        side_done_ = !side_body_;
        active_port_ = port_;
        for (int n = 0; n < 5; ++n) CREATETASK(&entry, n);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(done_ && side_done_) && !(until && until())) {
            SWITCHTASK();
            ++cycles;
            gather();
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the task did not finish; sent so far: " << sent;
                break;
            }
        }
        gather();
        DROPTASKS();
        side_body_ = nullptr;
    }

    std::string sent;  // every byte the server sent on the port
    long cycles = 0;   // dispatcher cycles run so far

  private:
    struct Rule {
        std::string trigger;
        std::function<void()> action;
    };

    void gather() {
        sent += tnc_->take_sent();
        while (next_rule_ < rules_.size()) {
            const auto at = sent.find(rules_[next_rule_].trigger, matched_);
            if (at == std::string::npos) break;
            matched_ = at + rules_[next_rule_].trigger.size();
            rules_[next_rule_++].action();
        }
    }

    static void entry() {
        if (CN == active_port_ && !done_) {
            body_();
            done_ = true;
        } else if (CN == side_port_ && side_body_ && !side_done_) {
            side_body_();
            side_done_ = true;
        }
        for (;;) {
            WAITING();
            NEXTTASK();
        }
    }

    int port_;
    platform::MemoryChannel* tnc_ = nullptr;
    std::vector<Rule> rules_;
    std::size_t next_rule_ = 0;
    std::size_t matched_ = 0;

    static inline std::function<void()> body_;
    static inline bool done_ = false;
    static inline int active_port_ = 1;
    static inline std::function<void()> side_body_;
    static inline bool side_done_ = true;
    static inline int side_port_ = 0;
};

}  // namespace sola::testing
