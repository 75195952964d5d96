// The shared definitions: the string types, the constants, the settings read
// from CONFIG.BBS and the state every task shares, with the per-port arrays
// indexed by the running task's number (0 the console, 1 to 3 the radio
// ports). Plain globals on purpose: the tasks are cooperative coroutines in
// one thread, so state changes only between yields and needs no lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/shortstr.h"

namespace sola {

// ---- string types -------------------------------------------------------
using CALLSTR = ShortStr<6>;      // a callsign without SSID
using CALLSTRSSID = ShortStr<9>;  // a callsign with SSID
using DATESTR = ShortStr<6>;      // YYMMDD
using TIMESTR = ShortStr<4>;      // HHMM
using LASTSTR = ShortStr<10>;     // YYMMDDHHMM
using NUMSTR = ShortStr<5>;       // a message number, 1 to 99999, or "-1"
using BIDSTR = ShortStr<12>;      // a bulletin identifier
using PATHNAME = ShortStr<38>;    // a directory path ending in a separator, or empty
using STRING255 = ShortStr<255>;
using CHAN = std::array<BIDSTR, 5>;  // a port's recent identifiers (slots 1..5 at 0..4)

constexpr int PORTS = 4;  // index 0 the console, 1 to 3 the radio ports
template <typename T>
using PerPort = std::array<T, PORTS>;

// ---- constants ----------------------------------------------------------
inline constexpr const char* WHAT = "*** What?";
inline constexpr const char* SYNTAXERROR = "*** Syntax Error";
inline constexpr const char* STARTDATE = "9001010000";
inline constexpr const char* BBS_DIR = "SOLA.DIR";
inline constexpr const char* FILE_NUM = "SOLA.NUM";
inline constexpr const char* FWDBID = "FWD.BID";
inline constexpr int STACKSIZE = 21844;  // the DOS stacks; our tasks get far more
inline constexpr int STACKSIZE2 = 10923;
inline constexpr bool NOMALMODE = true;
inline constexpr bool EXPARTMODE = false;

// Message directories "MSG0\" .. "MSG9\" indexed by the last digit.
inline constexpr std::array<const char*, 10> SETMSGDIR = {"MSG0\\", "MSG1\\", "MSG2\\", "MSG3\\",
                                                          "MSG4\\", "MSG5\\", "MSG6\\", "MSG7\\",
                                                          "MSG8\\", "MSG9\\"};
// Month names indexed 1..12 (0 unused).
inline constexpr std::array<const char*, 13> SETMONTH = {
    "???", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Weekday names indexed 0..6 from Sunday.
inline constexpr std::array<const char*, 7> SETWEEK = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

// Console colours.
inline constexpr int GREEN = 2;
inline constexpr int CYAN = 3;
inline constexpr int RED = 4;
inline constexpr int YELLOW = 6;
inline constexpr int WHITE = 7;

// ---- settings (CONFIG.BBS, written only at start-up) --------------------
inline CALLSTRSSID BBS_CALL;
inline ShortStr<30> BBSNAME;
inline ShortStr<20> HEADERSTR;
inline STRING255 SYSOP;
inline CALLSTR CONSOLECALL;
inline PATHNAME PATH_DAT;
inline std::uint16_t DATDISK = 0;
inline PATHNAME PATH_TNC;
inline PATHNAME PATH_MSG;
inline PATHNAME PATH_HLP;
inline ShortStr<60> QTH;
inline ShortStr<20> QTHWORD;
inline CALLSTR ZIP;
inline bool PMB = false;
inline std::int16_t WAITSEC = 0;
inline std::int16_t TIMEOUTMIN = 0;
inline char DEFBOARD = 'B';
inline bool MORE = false;
inline bool TNCECHO = false;
inline bool MONPORT = false;
inline std::array<ShortStr<20>, 26> BOARDNAME;  // 'A'..'Z' at 0..25
inline std::array<std::uint8_t, 26> HOZONKIKAN{};

// Host settings: the channel of each radio port (DEVICE1..3, empty: none)
// and the UTC offset for routing lines (UTCOFFSET, in minutes).
inline PerPort<std::string> DEVICE;
// The port's link has flow control of its own (NOPAUSE1..3): the batch
// exchange leaves out the pauses that spare a TNC's small buffers.
inline PerPort<bool> NOPAUSE{};
inline bool UTCOFFSETSET = false;
inline int UTCOFFSETMIN = 0;
// Kilobytes of the data drive that postings leave free (DISKRESERVE), so
// that the record files can still be written when messages fill the disk.
inline constexpr std::int64_t DEFAULTDISKRESERVEKB = 1024;
inline std::int64_t DISKRESERVEKB = DEFAULTDISKRESERVEKB;
// Trust (see the README's "Trust"): whether a station without an FWD.MB
// section may forward to us (FWDFROM ANY), whether private mail goes to a
// caller that has a partner's callsign whatever its SSID and port
// (FWDPRIVATE CALLSIGN), and whether a sysop on a radio port may earn the
// sysop's rights by the challenge (SYSOPAIR CHALLENGE) or only the console
// has them (SYSOPAIR OFF).
inline bool FWDFROMANY = false;
inline bool FWDPRIVATEBYCALL = false;
inline bool SYSOPONAIR = true;
// Kilobytes a message text may have, from a caller or a partner alike
// (MAXSIZE); 0: no limit.
inline constexpr std::int64_t DEFAULTMAXSIZEKB = 100;
inline std::int64_t MAXSIZEKB = DEFAULTMAXSIZEKB;

// ---- server-wide state --------------------------------------------------
inline NUMSTR VERSION;
inline DATESTR LASTDATE;
inline bool EXIST = false;
inline std::uint8_t CN = 0;
inline std::uint8_t CRTF = 0;
inline std::uint8_t TEXTBANKNUMBER = 0;
inline std::uint8_t USERS = 0;
inline std::int16_t SECCNT = 0;
inline std::int64_t DFREE = 0;  // 32 bits on DOS; a modern disk needs more
inline bool SHUTDOWNFLG = false;
inline bool DELETEFLG = false;
inline bool RELOCATEFLG = false;
inline std::array<std::int16_t, PORTS> BAUDRATE{};  // ports 1..3
inline PerPort<STRING255> LINEBUF;

// ---- per-port arrays ----------------------------------------------------
inline PerPort<std::uint8_t> KINDOFTNC{};
inline PerPort<std::uint8_t> CONYESNO{};
inline PerPort<bool> CONN{};
inline PerPort<bool> TNCCONNECTED{};
inline PerPort<bool> COMMODE{};
inline PerPort<bool> CLOSEBBS{};
inline PerPort<bool> FWDRECV{};
inline PerPort<bool> TIMEOUTFLG{};
inline PerPort<bool> FBBRECV{};
inline PerPort<bool> FWDSTART{};
inline PerPort<bool> FWDEND{};
inline PerPort<ShortStr<4>> FTIME;
inline PerPort<STRING255> GCALL;
inline PerPort<bool> TNCMODE{};
inline PerPort<CALLSTRSSID> CONCALL;
inline PerPort<LASTSTR> LASTLOGIN;
inline PerPort<char> CURRENTBOARD{};
inline PerPort<NUMSTR> NEXTNUMBER;
inline PerPort<CALLSTR> TERGETTOCALL;
inline PerPort<CALLSTR> TERGETFROMCALL;
inline PerPort<CALLSTR> TERGETTOBBS;
inline PerPort<NUMSTR> REMAKENUMBER;
inline PerPort<CHAN> BIDSTR5;
// The port's link: claimed by taking a caller or dialling a partner, seen
// (LINKSEEN) once the carrier is on, and gone (LINKRELEASED) at the first
// loss of carrier after that or at the logout. A link that comes up later
// is the next caller's, not the one the session's code is talking to.
inline PerPort<bool> LINKSEEN{};
inline PerPort<bool> LINKRELEASED{};
// A connect report the TNC gave while the server was reading its answers
// to a command; the port takes that caller on its next idle turn.
inline PerPort<STRING255> KEPTCONNECT;
// What the linked station sent while the TNC was being made transparent
// (shown in converse mode before its prompt), read before the channel's
// next bytes; a fast partner's first lines come then.
inline PerPort<std::string> HELDINPUT;
// "T" went to the TNC since it was last brought to command mode: once the
// link is gone it may be transparent still, or back in command mode.
inline PerPort<bool> TRANSSENT{};
// The port's TNC was found absent, or a byte for it was dropped for want
// of DSR, since TNCWASABSENT last looked.
inline PerPort<bool> TNCABSENT{};
// What the station on the port has shown, from its login to its logout:
// its callsign with SSID as the TNC reported it; that it has an FWD.MB
// section, or is a partner this BBS dialled itself (PARTNERCALLER); that
// it is the partner its section's connect line names, so that private
// mail for the partner may go to it (PARTNERPROVEN); that it answered the
// sysop challenge (SYSOPPROVEN) or tried to (SYSOPTRIED); that the
// console was told it sent a system identifier without being a partner
// (SIDREFUSED); that its identifier names this system's software, which
// takes a message of the batch exchange as it is sent (PARTNERKEEPSWHOLE).
inline PerPort<CALLSTRSSID> CALLSSID;
inline PerPort<bool> PARTNERCALLER{};
inline PerPort<bool> PARTNERPROVEN{};
inline PerPort<bool> SYSOPPROVEN{};
inline PerPort<bool> SYSOPTRIED{};
inline PerPort<bool> SIDREFUSED{};
inline PerPort<bool> PARTNERKEEPSWHOLE{};

// Kinds of device on a port (KINDOFTNC); any value not listed acts as a
// standard TNC.
inline constexpr std::uint8_t KIND_CARRIER_AND_CONN = 2;  // carrier alone is not a caller
inline constexpr std::uint8_t KIND_ALWAYS_PRESENT = 4;    // always in reach of commands
inline constexpr std::uint8_t KIND_DIRECT_LINE = 255;     // no TNC: a serial line to a computer

// The board letter's slot in BOARDNAME and HOZONKIKAN.
inline int BOARDINDEX(char board) {
    return board - 'A';
}

// Initialisation of the shared definitions: every variable back to the value
// it has at program start, before CONFIG.BBS is read.
void INITSOLADEF();
// What the station on port has shown (CALLSSID to PARTNERKEEPSWHOLE)
// forgotten: at every login and logout, so that nothing passes to the next
// station.
void FORGETSTATION(int port);

}  // namespace sola
