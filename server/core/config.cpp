// The CONFIG.BBS reader. A line is a key, a blank or tab, and a value; the
// key is matched in any case, the value keeps its case, and each setting
// keeps only as many characters as its field holds. Unknown keys (among
// them the expiry's deletion lines) are passed over in silence.
#include "server/core/config.h"

#include <cerrno>
#include <string>

#include "common/case.h"
#include "common/numbers.h"
#include "common/soladef.h"
#include "common/stamps.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace sola {

namespace {

// The bounds handed to parse_decimal let the cast to 16 bits lose nothing. An invalid number
// overwrites the setting's default with 0.
std::int16_t number16(std::string_view v) {
    std::int32_t n = 0;
    parse_decimal(v, n, INT16_MIN, INT16_MAX);  // invalid: 0
    return static_cast<std::int16_t>(n);
}

// Only the first character counts, so "yes", "Y" and "Yokohama" all pass for 'Y'. The argument
// must be a capital, because the text is folded to capitals before the comparison.
bool first_is(std::string_view v, char upper) {
    return !v.empty() && UPPERCASE(v.substr(0, 1))[0] == upper;
}

// SETUPLINE strips only the blanks before a value, so a setting compared as a whole word needs
// this first. A value of nothing but blanks becomes empty.
std::string_view trim_right(std::string_view v) {
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

// "ON" (blanks after it allowed), or anything beginning with Y.
bool yes_or_on(std::string_view v) {
    // ON must be the whole word: "on  " is true, while "ONE", "1" and an empty value are false.
    return UPPERCASE(trim_right(v)) == "ON" || first_is(v, 'Y');
}

// "+0900", "-0500", "+0530" (the sign may be left off for east).
bool utc_offset(std::string_view v, int& minutes) {
    int sign = 1;
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        sign = v[0] == '-' ? -1 : 1;
        v.remove_prefix(1);
    }
    // Exactly four digits must follow the sign, so "+900" and "09:00" are refused. On any refusal
    // minutes is left untouched.
    if (v.size() != 4) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    const int hh = (v[0] - '0') * 10 + (v[1] - '0');
    const int mm = (v[2] - '0') * 10 + (v[3] - '0');
    if (hh > 14 || mm > 59) return false;
    // The sign covers hours and minutes alike: "-0530" gives -(5 * 60 + 30) = -330.
    minutes = sign * (hh * 60 + mm);
    return true;
}

// The port 1..3 named by the last character of key after prefix, or 0.
int port_of(std::string_view key, std::string_view prefix) {
    // The length must match exactly: "TNC2" gives 2, but "TNC", "TNC12" and "TNCECHO" give 0 and
    // fall through to the other keys.
    if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix) return 0;
    const char d = key.back();
    return d >= '1' && d <= '3' ? d - '0' : 0;
}

}  // namespace

void SETUPDEFAULTS() {
    BBS_CALL.clear();
    BBSNAME.clear();
    HEADERSTR.clear();
    SYSOP.clear();
    PATH_DAT.clear();
    DATDISK = 0;
    PATH_TNC.clear();
    PATH_MSG.clear();
    PATH_HLP.clear();
    QTH.clear();
    QTHWORD.clear();
    ZIP.clear();
    PMB = false;
    for (auto& b : BOARDNAME) b = "No Name";
    HOZONKIKAN.fill(5);
    // The port tables are indexed by the port number itself, 1 to 3; element 0 is not touched.
    for (int p = 1; p <= 3; ++p) {
        FTIME[p].clear();
        KINDOFTNC[p] = 1;
        GCALL[p].clear();
        DEVICE[p].clear();
        NOPAUSE[p] = false;
    }
    TIMEOUTMIN = 2;
    TNCECHO = false;
    MONPORT = true;
    DEFBOARD = 'B';
    MORE = true;
    WAITSEC = 0;
    CONSOLECALL = "Sysop";
    // A flag of its own is needed because 0 is a valid offset: "+0000" must not be taken for a
    // missing setting.
    UTCOFFSETSET = false;
    UTCOFFSETMIN = 0;
    DISKRESERVEKB = DEFAULTDISKRESERVEKB;
    FWDFROMANY = false;
    FWDPRIVATEBYCALL = false;
    SYSOPONAIR = true;
    MAXSIZEKB = DEFAULTMAXSIZEKB;
}

// Lines apply in file order, so a later line for the same key replaces the earlier one. BOARD and
// UTCOFFSET ignore an unusable value and keep what they had.
void SETUPLINE(std::string_view line) {
    // The semicolon marks a comment only in the first column. A line that starts with a blank has
    // an empty key and matches nothing.
    if (!line.empty() && line[0] == ';') return;
    const std::size_t sep = line.find_first_of(" \t");
    // A key with no blank after it changes nothing, whereas a key followed only by blanks goes on
    // with an empty value.
    if (sep == std::string_view::npos) return;
    const std::string key = UPPERCASE(line.substr(0, sep));
    std::string_view value = line.substr(sep + 1);
    while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.remove_prefix(1);

    if (key == "BBS") {
        BBS_CALL = value;
    } else if (key == "NAME") {
        BBSNAME = value;
    } else if (key == "HEAD") {
        HEADERSTR = value;
    } else if (key == "SYS") {
        SYSOP = value;
    } else if (key == "CONSOLE") {
        CONSOLECALL = value;
    } else if (key == "DAT") {
        PATH_DAT = value;
        const char d = value.empty() ? '\0' : UPPERCASE(value.substr(0, 1))[0];
        // Drive numbers count from A = 1, so a value starting with "c:" gives 3; one that does not
        // start with a letter gives 0.
        DATDISK = d >= 'A' && d <= 'Z' ? static_cast<std::uint16_t>(d - 'A' + 1) : 0;
    } else if (key == "TNC") {
        PATH_TNC = value;
    } else if (key == "MSG") {
        PATH_MSG = value;
    } else if (key == "HLP") {
        PATH_HLP = value;
    } else if (key == "QTH") {
        QTH = value;
        const std::size_t blank = value.find(' ');
        const std::size_t n = blank == std::string_view::npos ? 0 : blank + 1;
        // The first word is kept together with its blank: "TOKYO JAPAN" has the blank at 5, so n
        // is 6 and the word is "TOKYO ". Without a blank it stays empty. The cut is made on the
        // stored QTH, which may be shorter than value; substr then stops at its end.
        QTHWORD = QTH.view().substr(0, n);
    } else if (key == "ZIP") {
        ZIP = value;
    } else if (key == "PMB") {
        PMB = first_is(value, 'Y');
    } else if (key == "WAIT") {
        WAITSEC = number16(value);
    } else if (key == "DISKRESERVE") {
        std::int32_t kb = 0;
        // The lower bound of 0 makes a negative number invalid. With a reserve of 0, ROOMFOR asks
        // only that the message itself fits.
        parse_decimal(value, kb, 0);  // invalid: 0
        DISKRESERVEKB = kb;
    } else if (key == "MAXSIZE") {
        std::int32_t kb = 0;
        parse_decimal(value, kb, 0);  // invalid: 0, no limit
        MAXSIZEKB = kb;
    } else if (key == "TIMEOUT") {
        // A 0 here does not switch the timeout off: GETTIMEOUT adds 65536 ticks to a limit shorter
        // than a minute.
        TIMEOUTMIN = number16(value);
    } else if (key == "BOARD") {
        // An empty value, or one that names no board letter, leaves the
        // default: bulletins keep their board letter and it indexes the boards.
        const char b = value.empty() ? '\0' : UPPERCASE(value.substr(0, 1))[0];
        if (b >= 'A' && b <= 'Z' && b != 'L') DEFBOARD = b;
    } else if (key == "MORE") {
        MORE = first_is(value, 'Y');
    } else if (key == "TNCECHO") {
        TNCECHO = yes_or_on(value);
    } else if (int p = port_of(key, "TNC")) {
        // Only the low byte is stored, so 258 becomes 2. An invalid value gives 0, not the default
        // 1.
        KINDOFTNC[p] = static_cast<std::uint8_t>(number16(value) & 0xFF);
    } else if (int f = port_of(key, "FTIME")) {
        FTIME[f] = value;
    } else if (int g = port_of(key, "GCALL")) {
        // The added blank means that an empty value stores a single blank, unlike the empty
        // default.
        GCALL[g] = std::string(value) + " ";
    } else if (int d = port_of(key, "DEVICE")) {
        DEVICE[d] = std::string(trim_right(value));
    } else if (int n = port_of(key, "NOPAUSE")) {
        NOPAUSE[n] = yes_or_on(value);
    } else if (key == "FWDFROM") {
        FWDFROMANY = UPPERCASE(trim_right(value)) == "ANY";  // anything else: PARTNERS
    } else if (key == "FWDPRIVATE") {
        FWDPRIVATEBYCALL = UPPERCASE(trim_right(value)) == "CALLSIGN";  // else: STRICT
    } else if (key == "SYSOPAIR") {
        // The test runs the opposite way from the two above: only the exact word OFF turns this
        // off, and a misspelt value leaves it on.
        SYSOPONAIR = UPPERCASE(trim_right(value)) != "OFF";  // else: CHALLENGE
    } else if (key == "UTCOFFSET") {
        int minutes = 0;
        if (utc_offset(trim_right(value), minutes)) {
            UTCOFFSETSET = true;
            UTCOFFSETMIN = minutes;
        }
    } else if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
        BOARDNAME[BOARDINDEX(key[0])] = value;
    }
}

void MAKEMSGDIRS() {
    // PATH_MSG may be relative, so every test must return here before the next directory is tried.
    const std::string home = platform::current_directory();
    // Enters dir and comes back: the test that the directory is usable.
    auto enterable = [&home](const std::string& dir, int& err) {
        if (!platform::change_directory(dir)) {
            // errno is copied at once, before a later call can change it.
            err = errno;
            return false;
        }
        if (!platform::change_directory(home))
            platform::fatal_file_error("returning to directory", home, errno);
        return true;
    };
    for (int d = 0; d < 10; ++d) {
        // The directory name is appended directly, so PATH_MSG must bring its own closing slash.
        const std::string dir = PATH_MSG + std::string_view(SETMSGDIR[d]).substr(0, 4);
        int err = 0;
        if (enterable(dir, err)) continue;
        const std::string path = platform::find_path(dir);
        // Only a missing directory is created. Any other error, such as denied permission or a
        // plain file of that name, ends the program.
        if (err != ENOENT) platform::fatal_file_error("entering message directory", path, err);
        // Make the parents too, so that "MSG msgs/" works in a new installation.
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            const std::string parent = path.substr(0, slash);
            // The result is not checked: if a parent could not be made, creating the directory
            // itself fails below and reports it.
            if (!platform::is_directory(parent)) platform::make_directory(parent);
        }
        if (!platform::make_directory(path))
            platform::fatal_file_error("creating message directory", path, errno);
        // A directory just made is tested too, since its permissions may still keep the server
        // out.
        if (!enterable(path, err))
            platform::fatal_file_error("entering message directory", path, err);
    }
}

namespace {

// Checks length and digits only; month, day and hour ranges are not tested here. t is written only
// on success.
bool calendar(std::string_view date, std::string_view time, platform::CalendarMinute& t) {
    if (date.size() != 6 || time.size() != 4 || !ALLDIGITS(date) || !ALLDIGITS(time)) return false;
    auto two = [](std::string_view s, std::size_t at) {
        return (s[at] - '0') * 10 + s[at + 1] - '0';
    };
    t = {STAMPYEAR(two(date, 0)), two(date, 2), two(date, 4), two(time, 0), two(time, 2)};
    return true;
}

// UTCOFFSET, or the zone's offset that `zone` finds for the stamp.
int offsetat(std::string_view date, std::string_view time,
             int (*zone)(const platform::CalendarMinute&)) {
    // A configured offset wins before the stamp is looked at, so it is returned even for a
    // malformed one.
    if (UTCOFFSETSET) return UTCOFFSETMIN;
    platform::CalendarMinute t;
    return calendar(date, time, t) ? zone(t) : 0;
}

}  // namespace

int UTCOFFSETATLOCAL(std::string_view date, std::string_view time) {
    return offsetat(date, time, platform::utc_offset_at_local);
}

// The same digits read as local time and as UTC are different moments, which can lie on either
// side of a daylight saving change; hence the separate zone lookup.
int UTCOFFSETATUTC(std::string_view date, std::string_view time) {
    return offsetat(date, time, platform::utc_offset_at_utc);
}

bool BBSSETUP() {
    SETUPDEFAULTS();
    // PATH_DAT is still empty at this point; ROOMFOR measures the data path afresh at each check.
    DFREE = platform::free_bytes("");
    platform::TextLines config(CONFIGFILE);
    if (!config.is_open()) return false;
    std::string line;
    while (config.next(line)) SETUPLINE(line);
    config.close();
    // This must follow the reading of the whole file, because it builds the directory names from
    // PATH_MSG.
    MAKEMSGDIRS();
    return true;
}

}  // namespace sola
