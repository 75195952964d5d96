// The renderer of tests: it shows nothing, and its keys are the ones a test
// queued. With the queue empty there is no more input, as at end of file.
#pragma once

#include <deque>
#include <string_view>

#include "platform/console/renderer.h"
#include "platform/io_wait.h"

namespace sola::platform {

class MemoryRenderer : public Renderer {
  public:
    void feed(std::string_view keys) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        interrupt_sleep();  // as a key on a real keyboard would
    }

    bool key_waiting() override { return !keys_.empty(); }
    bool read_key(char& key) override {
        if (keys_.empty()) return false;
        key = keys_.front();
        keys_.pop_front();
        return true;
    }

  private:
    std::deque<char> keys_;
};

}  // namespace sola::platform
