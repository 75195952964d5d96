// The user database: USER.DAT with one record per callsign in order of first
// login, the in-memory list that maps callsigns to record numbers, and
// USEROP, through which a session logs in and reads or changes its record.
// Every access opens and closes the file itself, so no two tasks ever share
// an open USER.DAT.
#pragma once

#include <cstdint>
#include <forward_list>
#include <string>
#include <string_view>

#include "common/soladef.h"
#include "server/session/user_record.h"

namespace sola {

// One node of the user list: a record number and its callsign.
struct PO {
    std::int32_t NUM = 0;
    CALLSTR CALL;
};

// The user list, newest record first, so the front holds the highest
// record number.
inline std::forward_list<PO> FIRSTUSER;

// PATH_DAT + "USER.DAT".
std::string USERDATPATH();

// Start-up: builds the user list from USER.DAT. When the file is missing it
// creates it with the single "Sysop" record, says so on the console and ends
// the program (exit code 0) so that the sysop restarts it.
void LOADUSERS();
// The missing-file part of LOADUSERS without the end of the program.
void CREATEUSERS();

// The record number of the callsign (compared exactly), or -1.
std::int32_t FINDUSER(std::string_view call);

enum USERRECORDMODE : int { USERREAD = 0, USERWRITE = 1 };
// Reads or writes record number. With USERWRITE and number -1 it first
// appends a new user for the session of port CN and sets number. Does
// nothing while USER.DAT does not exist. False, with errno set and the
// console told, when a write failed; a new user is then not added.
bool USERRECORD(USERF& rec, std::int32_t& number, int mode);

enum USEROPMODE : int {
    USERLIST = 0,     // the connected-calls list; text: its filter
    USERHOMEBBS = 1,  // the stored fields, from text
    USERQTH = 2,
    USERNAME = 3,
    USERZIP = 4,
    USERLOGIN = 5,   // sets COMMODE and CURRENTBOARD; text gets the previous login
    USERBOARD = 6,   // the C command; text comes back upper-cased
    USERTOGGLE = 7,  // switches the prompt mode and stores it
};
// Acts for the session of port CN (the console uses CONSOLECALL's record),
// first appending a record for a callsign that has none.
void USEROP(std::string& text, int mode);

}  // namespace sola
