// audiorelay: the air between software modems that have no sound card. Each
// station's modem writes its transmit audio into a FIFO (raw S16_LE mono,
// through ALSA's file: PCM) and takes receive audio from UDP datagrams. A
// modem writes a whole transmission into its FIFO at once, so the relay plays
// every transmitter out at the sample rate, sums those that overlap (a
// collision sounds like one), and sends silence when nobody transmits, as a
// sound card would: a receiver that got a transmission faster than real
// time would keep its carrier detect on and never answer. A station hears
// nothing while it transmits, as with a radio, so that two that key up
// together lose both frames and retry as on the air.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "sim/stop_signals.h"

namespace {

const char* const USAGE =
    "usage: audiorelay [--rate SAMPLES_PER_SECOND] [--gain G] [--full-duplex]\n"
    "                  --station FIFO:UDPPORT...\n"
    "\n"
    "  --station FIFO:UDPPORT  a modem that writes its transmit audio into FIFO (made\n"
    "                          here when missing) and hears on 127.0.0.1:UDPPORT; every\n"
    "                          station hears all the others\n"
    "  --rate N                samples per second (default 44100), S16_LE mono\n"
    "  --gain G                scale of the audio passed on (default 0.3)\n"
    "  --full-duplex           a transmitting station hears the others too (by default\n"
    "                          it hears silence while it transmits, as a radio does)\n"
    "\n"
    "Start it before the modems: it makes the FIFOs and keeps them open, and prints\n"
    "\"ready\" once it does. Every wait follows the clock, so under libfaketime it\n"
    "plays faster together with the modems.\n";

struct Station {
    std::string fifo;
    int port = 0;
    int read_fd = -1;
    int keep_fd = -1;  // our own writer, so that the FIFO never reads end of file
    std::deque<std::int16_t> queued;
    std::string partial;  // an odd byte left from the last read
};

double seconds_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool open_fifo(Station& s) {
    struct stat st {};
    if (::stat(s.fifo.c_str(), &st) != 0) {
        if (::mkfifo(s.fifo.c_str(), 0600) != 0) {
            std::cerr << "audiorelay: cannot make " << s.fifo << ": " << std::strerror(errno)
                      << "\n";
            return false;
        }
    } else if (!S_ISFIFO(st.st_mode)) {
        std::cerr << "audiorelay: " << s.fifo << " is not a FIFO\n";
        return false;
    }
    s.read_fd = ::open(s.fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    s.keep_fd = ::open(s.fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (s.read_fd < 0 || s.keep_fd < 0) {
        std::cerr << "audiorelay: cannot open " << s.fifo << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

void drain(Station& s) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(s.read_fd, buf, sizeof buf);
        if (n <= 0) return;
        s.partial.append(buf, static_cast<std::size_t>(n));
        std::size_t i = 0;
        for (; i + 1 < s.partial.size(); i += 2) {
            const auto lo = static_cast<std::uint8_t>(s.partial[i]);
            const auto hi = static_cast<std::uint8_t>(s.partial[i + 1]);
            s.queued.push_back(static_cast<std::int16_t>(lo | (hi << 8)));
        }
        s.partial.erase(0, i);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Station> stations;
    long rate = 44100;
    double gain = 0.3;
    bool full_duplex = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << USAGE;
            return 0;
        }
        if (a == "--full-duplex") {
            full_duplex = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "audiorelay: " << a << " needs a value\n" << USAGE;
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--station") {
            const auto colon = v.rfind(':');
            const std::string port = colon == std::string::npos ? "" : v.substr(colon + 1);
            if (colon == 0 || port.empty() || port.size() > 5 ||
                port.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(port) > 65535) {
                std::cerr << "audiorelay: --station wants FIFO:UDPPORT, not " << v << "\n";
                return 2;
            }
            Station s;
            s.fifo = v.substr(0, colon);
            s.port = std::stoi(port);
            stations.push_back(std::move(s));
        } else if (a == "--rate") {
            rate = std::atol(v.c_str());
            if (rate < 8000 || rate > 192000) {
                std::cerr << "audiorelay: --rate wants 8000 to 192000, not " << v << "\n";
                return 2;
            }
        } else if (a == "--gain") {
            gain = std::atof(v.c_str());
            if (gain <= 0 || gain > 1) {
                std::cerr << "audiorelay: --gain wants a number above 0 up to 1, not " << v << "\n";
                return 2;
            }
        } else {
            std::cerr << "audiorelay: unknown argument " << a << "\n" << USAGE;
            return 2;
        }
    }
    if (stations.size() < 2) {
        std::cerr << "audiorelay: at least two stations are needed\n" << USAGE;
        return 2;
    }
    sola::sim::install_stop_signals();
    for (Station& s : stations) {
        if (!open_fifo(s)) return 1;
    }
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udp < 0) {
        std::cerr << "audiorelay: socket: " << std::strerror(errno) << "\n";
        return 1;
    }
    std::cout << "ready" << std::endl;

    // 20 ms a datagram: the modem reads UDP into a buffer of 2,000 bytes.
    const std::size_t chunk = static_cast<std::size_t>(rate / 50);
    const double start = seconds_now();
    std::uint64_t sent_chunks = 0;
    std::vector<std::uint8_t> datagram(chunk * 2);
    std::vector<pollfd> fds;
    for (const Station& s : stations) fds.push_back(pollfd{s.read_fd, POLLIN, 0});

    while (!sola::sim::stop_requested()) {
        const double due = start + static_cast<double>(sent_chunks + 1) / 50.0;
        // A chunk may last less than a millisecond of the host's time when the
        // clock runs faster: wait in nanoseconds, never in a busy loop.
        const double wait = std::max(0.0, due - seconds_now());
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(wait);
        ts.tv_nsec = static_cast<long>((wait - static_cast<double>(ts.tv_sec)) * 1e9);
        ::ppoll(fds.data(), fds.size(), &ts, nullptr);
        for (Station& s : stations) drain(s);
        const auto owed = static_cast<std::uint64_t>((seconds_now() - start) * 50.0);
        // After a stall (a stopped process), catch up by a second at most.
        if (owed > sent_chunks + 50) sent_chunks = owed - 50;
        for (; sent_chunks < owed; ++sent_chunks) {
            for (const Station& to : stations) {
                for (std::size_t k = 0; k < chunk; ++k) {
                    double sum = 0;
                    const bool transmitting = k < to.queued.size();
                    for (const Station& from : stations) {
                        if (&from == &to || k >= from.queued.size()) continue;
                        if (transmitting && !full_duplex) continue;
                        sum += from.queued[k];
                    }
                    const auto v =
                        static_cast<std::int16_t>(std::clamp(sum * gain, -32768.0, 32767.0));
                    datagram[2 * k] = static_cast<std::uint8_t>(v & 0xFF);
                    datagram[2 * k + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
                }
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(static_cast<std::uint16_t>(to.port));
                ::sendto(udp, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&a),
                         sizeof a);
            }
            for (Station& s : stations) {
                s.queued.erase(s.queued.begin(), s.queued.begin() + static_cast<long>(std::min(
                                                                        chunk, s.queued.size())));
            }
        }
    }
    for (Station& s : stations) {
        ::close(s.read_fd);
        ::close(s.keep_fd);
    }
    ::close(udp);
    return 0;
}
