// READMAIL. Read-next steps the task's read pointer (NEXTNUMBER) through
// the index only, so skipping many messages costs no disk reads; the
// filters set here stay with the task until logout or the C command.
#include "server/messages/reading.h"

#include "common/callsign.h"
#include "common/case.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "server/core/scheduler.h"
#include "server/messages/export.h"
#include "server/messages/message_access.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/messages/message_sender.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

constexpr std::string_view EXPORTKEY = " >> ";
constexpr std::size_t EXPORTNAMEMAX = 79;

std::int32_t value(std::string_view number) {
    std::int32_t v = 0;
    parse_decimal(number, v);
    return v;
}

bool isdigit(char c) {
    return c >= '0' && c <= '9';
}

// A filter's callsign: the 6 characters after its keyword.
void setfilter(std::string_view arg, std::string_view key, CALLSTR& filter) {
    const std::size_t at = arg.find(key);
    if (at == std::string_view::npos) return;
    std::string_view v = arg.substr(at + key.size(), 6);
    const std::size_t b = v.find_first_not_of(' ');
    v = b == std::string_view::npos ? std::string_view() : v.substr(b);
    filter = MAKEUPCALLSIGN(v);
}

bool passes(const DIRNODE& n) {
    if (!LIVE(n)) return false;
    if (COMMODE[CN] == NOMALMODE && n.FBOARD != CURRENTBOARD[CN]) return false;
    const auto ok = [](const CALLSTR& filter, const CALLSTR& field) {
        return filter.empty() || filter == field;
    };
    return ok(TERGETTOCALL[CN], n.FTO) && ok(TERGETFROMCALL[CN], n.FFROM) &&
           ok(TERGETTOBBS[CN], n.FTOBBS);
}

// The next qualifying number from the read pointer, which then moves past
// it; false (and the answer sent) when none is left up to the highest.
bool readnext(std::string& number) {
    std::string p = NEXTNUMBER[CN].str();
    for (;;) {
        const DIRNODE* n = INDEXENTRY(SETNUMBER(p).view());
        if (n && passes(*n)) break;
        if (value(p) >= MAXIMAMNUMBER) {
            NEXTNUMBER[CN] = p;
            SENDLINE(TEXT(T::READ_NO_MORE));
            return false;
        }
        p = INCNUMBER(p);
        NEXTTASK();
    }
    number = SETNUMBER(p).str();
    NEXTNUMBER[CN] = INCNUMBER(p);
    return true;
}

// The private mail of the caller, or mail to the sysops, gets its read
// mark from the addressee; a bulletin from anyone but its author.
bool marksread(const DIRFILE& r) {
    const std::string caller = CALLER();
    if (r.SETBOARD == 'P') return r.TOCALL.view() == caller || r.TOCALL == "SYSOP";
    return r.FROMCALL.view() != caller;
}

// Characters a default export name may hold: BIDs come from the air.
bool safechar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

std::vector<std::string> READERHEADER(const DIRFILE& r, bool export_form) {
    std::string id = "Message-ID <" + r.MAILNUMBER.str() + "_" + BBS_CALL.str() + ">  ";
    if (export_form)
        id += "Bulletin-ID <" + r.MAILBID.str() + ">";
    else if (r.SETBOARD != 'P' || r.TOCALL == "SYSOP")
        id += "Bulletin-ID <" + r.MAILBID.str() + "> ";
    const std::string tobbs = r.TOBBS.empty() ? BBS_CALL.str() : r.TOBBS.str();
    return {"Posted: " + SHOWDATE(r.ODATE + r.OTIME.view()) + "  " +
                "Receved: " + SHOWDATE(r.RDATE + r.RTIME.view()),
            id, "To  : " + r.TOCALL.str() + "@" + tobbs + r.LOCATION.str(),
            "From: " + r.FROMCALL.str() + "@" + r.FROMBBS.str(), "Subject: " + r.SUBJECT.str()};
}

std::string EXPORTNAME(std::string_view typed, const DIRFILE& record) {
    const std::size_t slash = typed.find_last_of("\\/:");
    const std::string dir(slash == std::string_view::npos ? std::string_view()
                                                          : typed.substr(0, slash + 1));
    const std::string_view file = slash == std::string_view::npos ? typed : typed.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (!file.substr(0, dot).empty()) return std::string(typed);

    // Only safe characters, no dot first and none after another dot, so
    // the name can neither climb out of dir nor hide.
    std::string bid;
    for (const char c : record.MAILBID.view()) {
        if (!safechar(c) || (c == '.' && (bid.empty() || bid.back() == '.'))) continue;
        bid += c;
    }
    std::string name;
    const std::size_t bdot = bid.find('.');
    if (bdot != std::string::npos)
        name = bid.substr(0, std::min<std::size_t>(bdot, 8)) + bid.substr(bdot, 4);
    else
        name = bid.size() > 8 ? bid.substr(0, 8) + "." + bid.substr(8, 3) : bid;
    if (name.empty() || name[0] == '.') name = "_" + name;
    return dir + name;
}

void READMAIL(std::string_view argument) {
    std::string arg = UPPERCASE(argument);

    if (arg.size() >= 3 && arg[0] == 'N' && arg[1] == ' ' && isdigit(arg[2])) {
        const NUMSTR p = SETNUMBER(std::string_view(arg).substr(2, 5));
        NEXTNUMBER[CN] = value(p) < MINIMAMNUMBER ? NUMSTR(std::to_string(MINIMAMNUMBER)) : p;
    }

    bool exporting = false;
    std::string exportname;
    const std::size_t ex = arg.find(EXPORTKEY);
    if (ex != std::string::npos) {
        if (CN != 0) {
            SENDLINE(SYNTAXERROR);
            return;
        }
        exporting = true;
        // The name as typed: Linux file names have case.
        exportname = std::string(argument.substr(ex + EXPORTKEY.size(), EXPORTNAMEMAX));
        arg.resize(ex);
        if (arg.empty()) arg = " ";
    }

    setfilter(arg, " > ", TERGETTOCALL[CN]);
    setfilter(arg, " < ", TERGETFROMCALL[CN]);
    setfilter(arg, " @ ", TERGETTOBBS[CN]);

    std::string number;
    bool raw = false;
    if (arg == " " || arg == "N" || arg.starts_with("N ")) {
        if (!readnext(number)) return;
    } else if (arg.starts_with("H ")) {
        raw = true;
        number = SETNUMBER(std::string_view(arg).substr(1)).str();
    } else if (arg.starts_with(" ")) {
        number = SETNUMBER(arg).str();
    } else {
        SENDLINE(SYNTAXERROR);
        return;
    }

    DIRFILE record;
    if (!READDIR(number, record) || !MAYREAD(record)) {
        SENDLINE("*** #" + number + TEXT(T::READ_NOT_FOUND));
        return;
    }
    if (exporting) {
        EXPORTMAIL(record, EXPORTNAME(exportname, record));
        return;
    }
    if (!PMB)
        for (const std::string& line : READERHEADER(record, false)) SENDLINE(line);
    if (marksread(record) && !record.READFLAG) {
        record.READFLAG = true;
        WRITEDIR(record, number);
    }
    SENDMAILTEXT(record.FILEPATH.view(), raw);
    if (CN == 0) CRTOUTLN("FilePath=" + LOWERCASE(record.FILEPATH.view()) + " #" + number, YELLOW);
    if (!record.FWDPATH.empty()) CRTOUTLN("FwdPath: " + record.FWDPATH.str(), GREEN);
}

}  // namespace sola
