// The TCP connection to a modem's AGW port: connected without blocking,
// reconnected with a growing pause when it fails or drops, and the frames
// carried both ways between it and one AgwLink.
#pragma once

#include <memory>
#include <string>

#include "agw/agw_frame.h"
#include "agw/agw_link.h"
#include "sim/net.h"

namespace sola::agw {

class ModemConnection {
  public:
    ModemConnection(std::string host, int port, AgwLink& link);
    ~ModemConnection();
    ModemConnection(const ModemConnection&) = delete;
    ModemConnection& operator=(const ModemConnection&) = delete;

    int fd() const;
    bool wants_write() const;
    // Connects when due, and sends what the link has for the modem.
    void tick(Ms now);
    void readable(Ms now);
    void writable(Ms now);
    Ms next_deadline() const;
    std::string where() const { return host_ + ":" + std::to_string(port_); }

  private:
    void start(Ms now);
    void lost(Ms now);

    std::string host_;
    int port_;
    AgwLink& link_;
    int connecting_fd_ = -1;
    std::unique_ptr<sim::Connection> conn_;
    FrameReader reader_;
    Ms retry_at_ = 0;
    Ms pause_ = 500;
};

}  // namespace sola::agw
