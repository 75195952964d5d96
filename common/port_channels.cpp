// The port channels and the routines shared by the server and the terminal.
#include "common/port_channels.h"

#include "common/console.h"
#include "common/soladef.h"

namespace sola {
namespace {

// Never destroyed: a channel's destructor unregisters it from the idle
// sleep, whose list may be gone by then on the way out of the program.
PerPort<std::unique_ptr<platform::Channel>>& channels() {
    static auto* c = new PerPort<std::unique_ptr<platform::Channel>>;
    return *c;
}

bool on_port() {
    return CN >= 1 && CN <= 3;
}

}  // namespace

void ATTACHCHANNEL(int port, std::unique_ptr<platform::Channel> channel) {
    if (port >= 1 && port <= 3) channels()[port] = std::move(channel);
}

platform::Channel* PORTCHANNEL(int port) {
    return port >= 1 && port <= 3 ? channels()[port].get() : nullptr;
}

platform::Channel* CNCHANNEL() {
    return on_port() ? channels()[CN].get() : nullptr;
}

platform::Channel* LIVECHANNEL() {
    platform::Channel* ch = CNCHANNEL();
    return ch != nullptr && ch->exists() ? ch : nullptr;
}

std::uint16_t CHANNEL(std::uint16_t code) {
    switch (CN) {
        case 1:
            return code;
        case 2:
            return code | 0x0800;
        case 3:
            return code | 0x1000;
        default:
            return 0;
    }
}

std::uint8_t GETSTAT() {
    platform::Channel* ch = LIVECHANNEL();
    if (ch == nullptr) return NO_CHANNEL;
    std::uint8_t stat = 0;
    if (ch->tx_ready()) stat |= STAT_TXREADY;
    if (ch->tx_empty()) stat |= STAT_TXEMPTY;
    if (ch->overrun()) stat |= STAT_OVERRUN;
    if (ch->dsr()) stat |= STAT_DSR;
    return stat;
}

void SETBAUD(int rate) {
    if (rate != 2400 && rate != 4800 && rate != 9600) rate = 1200;
    if (platform::Channel* ch = CNCHANNEL()) ch->configure(rate);
}

void FLOWCTRL(bool on) {
    if (platform::Channel* ch = CNCHANNEL()) ch->set_flow_control(on);
}

void FLUSH() {
    if (platform::Channel* ch = CNCHANNEL()) ch->flush();
}

bool RSLOC() {
    if (CN == 0) return KEYPRESSED();
    if (!HELDINPUT[CN].empty()) return true;
    platform::Channel* ch = LIVECHANNEL();
    return ch != nullptr && ch->waiting() > 0;
}

bool RSREADY() {
    if (CN == 0) return true;
    return (GETSTAT() & (STAT_TXREADY | STAT_TXEMPTY)) == (STAT_TXREADY | STAT_TXEMPTY);
}

}  // namespace sola
