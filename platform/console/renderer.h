// The one small interface behind which the console's back ends sit: a real
// terminal, headless standard output, or nothing at all (tests). The console
// operations change the screen model and tell the renderer what happened;
// the renderer shows the model in its own way and supplies the keys.
#pragma once

#include <string_view>

namespace sola::platform {

class Renderer {
  public:
    virtual ~Renderer() = default;

    // Bytes just written to a bank (already in the model), and a line end.
    virtual void text(int /*bank*/, std::string_view /*bytes*/) {}
    virtual void line_end(int /*bank*/) {}
    virtual void bank_shown(int /*bank*/) {}
    virtual void bell() {}
    // Draws the bank shown if it changed and a frame is due. Cheap when
    // nothing changed: callers may call it as often as they like.
    virtual void flush() {}
    // Gives the device back; safe to call more than once.
    virtual void close() {}
    // Lends the device to another program for a while, then takes it back
    // and shows the whole screen again.
    virtual void suspend() {}
    virtual void resume() {}

    // True when a key can be read at once.
    virtual bool key_waiting() = 0;
    // Waits for the next key. False when no key will ever come (end of input).
    virtual bool read_key(char& key) = 0;
};

}  // namespace sola::platform
