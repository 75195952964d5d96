// The DEVICE value to a channel: "rfc2217://HOST:PORT", "tcp://HOST:PORT"
// (HOST may be a name, an IPv4 address or a bracketed IPv6 address), or a
// device path.
#include <charconv>

#include "platform/serial/channel.h"
#include "platform/serial/rfc2217_channel.h"
#include "platform/serial/stream_channel.h"
#include "platform/serial/tty_channel.h"

namespace sola::platform {
namespace {

// Splits at the last colon, so that the colons of an IPv6 address stay in the host: "[::1]:4000"
// gives "::1" and "4000". host and port are written only on success.
bool split_host_port(std::string_view rest, std::string& host, std::string& port) {
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view h = rest.substr(0, colon);
    const std::string_view p = rest.substr(colon + 1);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    unsigned number = 0;
    // The whole text must be digits: "23x" stops early and leaves end short of the end, while a
    // number too large for unsigned sets ec. The range test then turns away 0 and 70000.
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), number);
    if (h.empty() || p.empty() || ec != std::errc{} || end != p.data() + p.size() || number == 0 ||
        number > 65535)
        return false;
    host.assign(h);
    port.assign(p);
    return true;
}

std::string describe(std::string_view device, std::string_view problem) {
    std::string text = "\"";
    text.append(device).append("\": ").append(problem);
    return text;
}

}  // namespace

// The prefix picks the kind of channel. Both network kinds share the host and port parsing and the
// first connection attempt; whatever has no "://" is taken as a device path.
std::unique_ptr<Channel> open_channel(std::string_view device, std::string& error) {
    constexpr std::string_view RFC2217 = "rfc2217://";
    constexpr std::string_view TCP = "tcp://";
    std::string host, port;
    if (device.starts_with(RFC2217) || device.starts_with(TCP)) {
        const bool telnet = device.starts_with(RFC2217);
        if (!split_host_port(device.substr(telnet ? RFC2217.size() : TCP.size()), host, port)) {
            error = describe(device, "expected HOST:PORT with a port 1..65535");
            return nullptr;
        }
        std::unique_ptr<StreamChannel> ch;
        if (telnet) {
            ch = std::make_unique<Rfc2217Channel>(host, port);
        } else {
            ch = std::make_unique<StreamChannel>(host, port);
        }
        ch->exists();  // starts the first connection attempt
        return ch;
    }
    if (device.empty() || device.find("://") != std::string_view::npos) {
        error = describe(device, "not a device path, rfc2217://HOST:PORT or tcp://HOST:PORT");
        return nullptr;
    }
    return TtyChannel::open(std::string(device), error);
}

}  // namespace sola::platform
