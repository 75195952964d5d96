// Reading and writing one connection of the bridge.
#include "net/text_stream.h"

#include <unistd.h>

#include <cerrno>
#include <span>

namespace sola::net {

namespace tn = platform::telnet;

TextStream::TextStream(int fd, Kind kind) : conn_(fd), kind_(kind) {
    // Options a terminal may want are agreed, every other one refused; none
    // is offered first, as a raw partner would take the offer for text.
    options_.allow_local(tn::OPT_BINARY);
    options_.allow_local(tn::OPT_SGA);
    options_.allow_remote(tn::OPT_BINARY);
    options_.allow_remote(tn::OPT_SGA);
}

bool TextStream::telnet() const {
    if (kind_ != Kind::Unknown) return kind_ == Kind::Telnet;
    // Until settle() fixes the kind, this can turn from false to true between two reads, so the
    // other methods ask it each time.
    return saw_command_ || line_ends_.saw_telnet_line_end();
}

bool TextStream::read(std::string& text) {
    char buf[READ_AT_ONCE];
    ssize_t n;
    do {
        n = ::read(conn_.fd(), buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return false;
    // Nothing to read yet keeps the connection and leaves `text` as it was; any other error counts
    // as the peer gone.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    const std::string_view got(buf, static_cast<std::size_t>(n));
    // Raw bytes skip the decoder, where FFh would start a command. A caller of unknown kind goes
    // through it, or its first command would never be noticed.
    if (kind_ == Kind::Raw) {
        text += line_ends_.feed(got);
        return true;
    }
    tn::Bytes data, answers;
    std::vector<tn::Event> events;
    // In binary mode a NUL after CR is data, so the decoder may drop it only while the peer is not
    // sending binary.
    decoder_.set_strip_cr_nul(!options_.remote(tn::OPT_BINARY));
    decoder_.decode(std::span(reinterpret_cast<const std::uint8_t*>(got.data()), got.size()), data,
                    events);
    for (const tn::Event& e : events) {
        saw_command_ = true;
        if (e.kind == tn::Event::Kind::Option) options_.receive(e.verb, e.option, answers);
    }
    if (!answers.empty())
        conn_.write(
            std::string_view(reinterpret_cast<const char*>(answers.data()), answers.size()));
    text +=
        line_ends_.feed(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return true;
}

void TextStream::hide_typing(bool hidden) {
    // A caller of unknown kind with no sign of telnet is left alone too, as it could take the
    // option bytes for text.
    if (!telnet()) return;
    tn::Bytes wire;
    if (hidden) {
        options_.request_local(tn::OPT_ECHO, wire);
    } else {
        options_.end_local(tn::OPT_ECHO, wire);
    }
    conn_.write(std::string_view(reinterpret_cast<const char*>(wire.data()), wire.size()));
}

void TextStream::write(std::string_view air) {
    if (!telnet()) {
        conn_.write(air);
        return;
    }
    // Line ends are changed first and the telnet encoding comes last, so that it covers every byte
    // that goes out.
    const std::string lines = to_caller(air, true);
    tn::Bytes wire;
    tn::encode_data(std::span(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()),
                    wire);
    conn_.write(std::string_view(reinterpret_cast<const char*>(wire.data()), wire.size()));
}

}  // namespace sola::net
