// The text of a message: receiving it from the running task's caller into
// the task's temporary file, and turning that file into the message file in
// one of the two layouts.
//
// Plain layout (PMB off), lines ended by CR LF:
//   From: FROMCALL@FROMBBS.QTHWORD        a user's or the sysop's message
//   To:   TOCALL@TOBBSLOCATION
//   Subject: SUBJECT
//   (empty line)
//   the text as typed, routing lines included; sola.fot at the console
// A partner's message has no header: its bytes as received up to the
// Ctrl-Z, an LF added after each CR, so its routing lines come first.
//
// Mail-box layout (PMB on):
//   PostedSOLA: <origin> by SOLA[ Receved: <receipt>]      (partner: [..])
//   Message-ID:<MAILNUMBER_BBS_CALL>[ Bulletin-ID:<MAILBID>]
//   To: TOCALL@TOBBSLOCATION
//   From: FROMCALL@FROMBBS[.QTHWORD]                        (not partner: [..])
//   Subject: SUBJECT
//   Path:c1!c2!...  for leading routing lines (dropped), else an empty line
//   the rest of the temporary file unchanged
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/dir_record.h"

namespace sola {

// TEMP and the task digit, in the message's directory.
std::string TEMPFILEPATH(std::string_view number);

// Receives the text into tempname: a user's up to a line "/EX" (any case)
// or a line holding Ctrl-Z and CR, a partner's (fwdmode) up to Ctrl-Z.
// Clears FWDPATH first and reads the leading routing lines into the record;
// sets SIZE when the end was seen, else clears DUSE in the record. In
// fwdmode nothing goes to the partner but the time-out notice. True when
// the end was seen, the text saved and the link is still up.
// A text the disk cannot take (a write failed, or the data drive came down
// to its reserve) is still read to its end, so that its lines are not
// taken for commands, but not saved: the temporary file is removed and
// diskerr tells why (ENOSPC for the reserve); otherwise diskerr is 0.
bool GETMAILTEXT(DIRFILE& record, bool fwdmode, std::string_view tempname, int& diskerr);

// Writes bytes as the whole of path, as a received text is written: false,
// with the file removed, the console told and diskerr set, when the disk
// cannot take it.
bool PUTTEXTFILE(std::string_view path, std::string_view bytes, int& diskerr);

// Makes finalname from tempname and leaves no temporary file behind: moved
// as it is with PMB off, rewritten in the mail-box layout with PMB on.
// fwdmode: the message came from a forwarding partner. False, with errno
// set, neither file left and the console told, when the disk failed.
bool PUTMAILFILE(std::string_view tempname, std::string_view finalname, const DIRFILE& record,
                 bool fwdmode);

// The four lines of the plain header, each ended by CR LF.
std::string PLAINHEADER(const DIRFILE& record);
// The lines of PATH_DAT sola.fot, the first "%D" of each replaced by the
// present date and time, each ended by CR LF; empty without the file.
std::string FOOTER();

// What the k-th leading routing line (from 1) adds to the "Path:" line of
// the readers' form: "Path:" and its BBS, "!" and the BBS up to the 10th,
// "." for the 11th and 12th, nothing after.
std::string PATHPIECE(std::size_t k, std::string_view line);

}  // namespace sola
