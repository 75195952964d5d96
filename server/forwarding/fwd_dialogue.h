// The plain forwarding dialogue with a partner once the link is up: the
// system identifier exchange, the partner's prompt, the send line of each
// message with the partner's acceptance, and the request for the
// partner's own messages. Used by the outgoing run and, for SENDBYSB, by a
// partner that called in and asked with "F>".
#pragma once

#include <string>

#include "common/dir_record.h"
#include "common/soladef.h"
#include "server/forwarding/fwd_partner.h"

namespace sola {

// The send line of one message: "SP" for private mail, "SB" otherwise;
// to a batch partner with " @ " + TOBBS + LOCATION and, when TOCALL or
// TOBBS is no callsign, " $" + MAILBID. At most 60 bytes. dollar tells
// whether the identifier part was added.
std::string FWDSENDLINE(const DIRFILE& record, const FWDPARTNER& partner, bool& dollar);

// Reads the partner's lines up to its prompt (a line ending in ">"); a
// system identifier on the way sets fbb to whether it offers the batch
// exchange. False, with the port logged out, on a time-out, a dropped
// link, or a line with "*".
bool WAITPROMPT(bool& fbb);
// Waits for the partner's prompt and, to a batch partner, answers with
// this BBS's identifier. True when the batch exchange is agreed.
bool SENDSID(const FWDPARTNER& partner);
// The partner's answer to one send line: true for a line beginning "OK";
// a mode M partner is not asked.
bool WAITOK(const FWDPARTNER& partner);
// Sends the messages waiting for the partner, private mail from privstart
// on and then everything from bullstart on, marking each one that went.
void SENDBYSB(const FWDPARTNER& partner, std::string_view privstart, std::string_view bullstart);
// Asks the partner with "F>" for its messages and files them, until it
// sends a line beginning "*".
void REVERSEFWD();

}  // namespace sola
