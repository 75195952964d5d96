// A station's callsign is only what it says on the air, so the callsign
// makes a caller a partner only for what it delivers; the mail that is
// for the partner alone waits for the station its section dials.
#include "server/forwarding/partner_station.h"

#include "common/callsign.h"
#include "common/case.h"
#include "common/soladef.h"
#include "platform/text_lines.h"
#include "server/messages/message_file.h"

namespace sola {
namespace {

// The word after a connect command, or empty when step is no connect.
std::string dialled(std::string_view step) {
    const std::string s = UPPERCASE(step);
    for (std::string_view verb : {"C ", "X ", "CONNECT "}) {
        if (!std::string_view(s).starts_with(verb)) continue;
        std::string_view rest = std::string_view(s).substr(verb.size());
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        return std::string(rest.substr(0, rest.find(' ')));
    }
    return {};
}

std::string without_ssid_zero(std::string call) {
    if (call.ends_with("-0")) call.resize(call.size() - 2);
    return call;
}

}  // namespace

bool FINDFWDPARTNER(std::string_view call, FWDPARTNER& partner) {
    const std::string path = PATH_DAT + FWD_MB;
    if (call.empty() || !FILEEXIST(path)) return false;
    platform::TextLines file(path);
    if (!file.is_open()) return false;
    for (;;) {
        const FWDMBSECTION s =
            READFWDMBSECTION([&file](std::string& line) { return file.next(line); });
        if (s.has_partner && s.partner.PARTNERCALL == call) {
            partner = s.partner;
            return true;
        }
        if (!s.closed) return false;
    }
}

std::string CONNECTCALL(const FWDPARTNER& partner) {
    for (int step = partner.LASTSTEP; step >= 0; --step) {
        const std::string call = dialled(partner.CONSTEP[static_cast<std::size_t>(step)]);
        if (!call.empty()) return without_ssid_zero(call);
    }
    return partner.PARTNERCALL.str();
}

void IDENTIFYCALLER() {
    const int cn = CN;
    FWDPARTNER partner;
    PARTNERCALLER[cn] = FINDFWDPARTNER(CONCALL[cn].view(), partner);
    const bool matches =
        without_ssid_zero(CALLSSID[cn].str()) == CONNECTCALL(partner) && partner.FWDPORT == cn;
    PARTNERPROVEN[cn] = PARTNERCALLER[cn] && (FWDPRIVATEBYCALL || matches);
}

void DIALLEDPARTNER() {
    PARTNERCALLER[CN] = true;
    PARTNERPROVEN[CN] = true;
}

bool CALLERPARTNER(FWDPARTNER& partner) {
    if (!FINDFWDPARTNER(CONCALL[CN].view(), partner)) return false;
    partner.TAKESPRIVATE = PARTNERPROVEN[CN];
    return true;
}

}  // namespace sola
