// Loopback TCP for the simulator: a listening socket on 127.0.0.1, a
// non-blocking connection with its unsent bytes, and the port number of a
// command line. Nothing here ever waits; the program's poll loop says when
// a descriptor is ready.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sola::sim {

// A listening socket, on 127.0.0.1 unless an address (IPv4 or IPv6, in
// figures) is given; port 0 picks a free port.
class Listener {
  public:
    explicit Listener(int port) : Listener("127.0.0.1", port) {}
    Listener(const std::string& address, int port);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }
    // A new connection's descriptor, or -1 when none is waiting; `from`,
    // when given, gets the caller's address.
    int accept_one(std::string* from = nullptr) const;

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A connection to 127.0.0.1:port, made at once (loopback does not keep a
// caller waiting) and then non-blocking; -1 when nobody listens there.
int connect_loopback(int port);

// How much one client may leave with us, each way: bytes of its own not
// yet passed on, and bytes for it that it has not read. Past either, its
// socket is not read until they are down again, and TCP holds it back.
inline constexpr std::size_t CLIENT_BACKLOG_MAX = 65536;

// A TCP port number as a command line gives it: up to five digits, at most
// 65535 (0 picks a free port).
bool parse_port(std::string_view text, int& port);

class Connection {
  public:
    explicit Connection(int fd);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    // Reads what is there, at most READ_MAX bytes a call, so that a peer
    // that never pauses cannot hold the loop or fill memory in one go;
    // false once the peer has closed or failed.
    static constexpr std::size_t READ_MAX = 65536;
    bool read_some(std::string& into);
    // The peer has closed its side or the connection failed (without
    // reading what it may still have sent).
    bool peer_gone() const;
    void write(std::string_view bytes);
    // Sends what the socket takes now; false when the peer is gone.
    bool flush();
    bool wants_write() const { return !outbuf_.empty(); }
    // Bytes written and not yet taken by the socket.
    std::size_t queued() const { return outbuf_.size(); }
    void close();

  private:
    int fd_ = -1;
    std::string outbuf_;
};

}  // namespace sola::sim
