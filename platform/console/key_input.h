// The keyboard side of a console renderer: the bytes a descriptor holds,
// read without blocking (or waiting a bounded time). At end of input the
// descriptor is no longer read, nor watched by the idle sleep, so that a
// closed standard input cannot keep the server awake.
#pragma once

#include <string_view>

namespace sola::platform {

class KeyInput {
  public:
    explicit KeyInput(int fd);  // watched by the idle sleep while open
    ~KeyInput();
    KeyInput(const KeyInput&) = delete;
    KeyInput& operator=(const KeyInput&) = delete;

    bool open() const { return open_; }
    // What has arrived, waiting at most timeout_ms for it (-1: until
    // something comes). Empty when nothing came; valid until the next call.
    std::string_view read(int timeout_ms);
    void close();

  private:
    int fd_;
    bool open_;
    char buf_[256];
};

}  // namespace sola::platform
