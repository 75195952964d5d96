// Receiving a message text byte by byte, with the wait for each byte
// bounded by the input time-out, and writing the message file. A posting
// that fails leaves only its temporary file, which the task's next posting
// overwrites; the message file appears only once the text is complete.
#include "server/messages/message_text.h"

#include <cerrno>
#include <cstdint>

#include "common/case.h"
#include "common/dates.h"
#include "common/soladef.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"
#include "server/core/scheduler.h"
#include "server/messages/input_wait.h"
#include "server/messages/message_file.h"
#include "server/messages/routing_line_reader.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"

namespace sola {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char BS = 0x08;
constexpr char CTRLZ = 0x1A;
constexpr std::size_t LINEMAX = 254;

std::FILE* create(std::string_view path) {
    std::FILE* f = platform::open_file(path, "wb");
    if (!f) platform::fatal_file_error("creating", path, errno);
    return f;
}

void put(std::FILE* f, std::string_view bytes, std::string_view path) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        platform::fatal_file_error("writing", path, errno);
}

// Backspace in a text line: the last byte, or both bytes of a two-byte
// character; the monitor then takes back its second column as well.
void backspace(std::string& line) {
    if (line.empty()) return;
    if (line.size() >= 2 && ISLEADBYTE(static_cast<unsigned char>(line[line.size() - 2]))) {
        line.resize(line.size() - 2);
        MONITORERASE();
        return;
    }
    line.pop_back();
}

bool endline(const std::string& line) {
    if (line.find("\x1A\r") != std::string::npos) return true;
    return line.size() == 4 && UPPERCASE(line) == "/EX\r";
}

std::string_view nocr(std::string_view line) {
    if (!line.empty() && line.back() == CR) line.remove_suffix(1);
    return line;
}

std::string crlf(std::string_view line) {
    return std::string(line) + "\r\n";
}

}  // namespace

std::string TEMPFILEPATH(std::string_view number) {
    return MSGDIRPATH(number) + "TEMP" + std::to_string(CN);
}

std::string PLAINHEADER(const DIRFILE& r) {
    std::string to = "To:   " + r.TOCALL.str();
    if (!r.TOBBS.empty()) to += "@" + r.TOBBS.str() + r.LOCATION.str();
    return crlf("From: " + r.FROMCALL.str() + "@" + r.FROMBBS.str() + "." + QTHWORD.str()) +
           crlf(to) + crlf("Subject: " + r.SUBJECT.str()) + crlf("");
}

std::string FOOTER() {
    platform::TextLines in(PATH_DAT + std::string_view("sola.fot"));
    std::string out, line;
    if (!in.is_open()) return out;
    while (in.next(line)) {
        const std::size_t d = line.find("%D");
        if (d != std::string::npos) line.replace(d, 2, SHOWDATE(TODAYSTR() + NOWSTR()));
        out += crlf(line);
    }
    return out;
}

std::string PATHPIECE(std::size_t k, std::string_view line) {
    if (k == 1) return "Path:" + RLINEBBS(line);
    if (k <= 10) return "!" + RLINEBBS(line);
    if (k <= 12) return ".";
    return {};
}

bool GETMAILTEXT(DIRFILE& record, bool fwdmode, std::string_view tempname) {
    record.FWDPATH.clear();
    std::FILE* f = create(tempname);
    if (!fwdmode && !PMB) put(f, PLAINHEADER(record), tempname);

    bool end = false;
    bool ctrlz = false;
    bool leading = true;
    bool timedout = false;
    while (!end && !timedout && LINKON()) {
        std::string line;
        for (;;) {
            const INPUTWAIT w = WAITINPUT();
            if (w == INPUTWAIT::TIMEDOUT) {
                if (FWDSTART[CN] || FWDRECV[CN]) SENDLINE("*** Time Out! " + NOWSTR());
                WAITTENTHS(5);
                LOGOUT();
                timedout = true;
                break;
            }
            if (w == INPUTWAIT::LINKDOWN) break;
            const char c = READCHAR(true);
            if (c == CTRLZ) ctrlz = true;
            if (fwdmode && !ctrlz)
                put(f, c == CR ? std::string_view("\r\n") : std::string_view(&c, 1), tempname);
            if (c == BS) {
                backspace(line);
            } else if (c != LF || fwdmode) {
                // A caller's terminal may end lines with CR LF; the LF would
                // open the next line and hide a "/EX" behind it.
                line += c;
            }
            end = endline(line);
            if (c == CR || end || line.size() >= LINEMAX || !LINKON()) break;
        }
        if (timedout) break;
        if (KINDOFTNC[CN] == KIND_CARRIER_AND_CONN && nocr(line) == "*** DISCONNECTED") {
            CONN[CN] = false;
            LOGOUT();
        }
        leading = leading && line.size() >= 3 && line.starts_with("R:");
        if (LINKON()) {
            if (!end && !fwdmode) put(f, line.ends_with(CR) ? line + '\n' : line, tempname);
            if (leading) READRLINE(record, nocr(line));
        } else {
            LOGOUT();
        }
    }
    if (CN == 0) put(f, FOOTER(), tempname);
    if (std::fclose(f) != 0) platform::fatal_file_error("writing", tempname, errno);
    if (end) {
        record.SIZE = FILESIZETEXT(tempname).view();
    } else {
        record.DUSE = false;
    }
    return end && !timedout && LINKON();
}

void PUTMAILFILE(std::string_view tempname, std::string_view finalname, const DIRFILE& r,
                 bool fwdmode) {
    if (!PMB) {
        const std::string from = platform::find_path(tempname);
        const std::string to = platform::find_path(finalname);
        if (std::rename(from.c_str(), to.c_str()) != 0)
            platform::fatal_file_error("renaming", tempname, errno);
        return;
    }
    std::string text;
    if (std::FILE* in = platform::open_file(tempname, "rb")) {
        char buf[8192];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
        std::fclose(in);
    } else {
        platform::fatal_file_error("opening", tempname, errno);
    }

    std::string posted = "PostedSOLA: " + SHOWDATE(r.ODATE + r.OTIME.view()) + " by SOLA";
    std::string id = "Message-ID:<" + r.MAILNUMBER.str() + "_" + BBS_CALL.str() + ">";
    std::string from = "From: " + r.FROMCALL.str() + "@" + r.FROMBBS.str();
    if (fwdmode) {
        posted += " Receved: " + SHOWDATE(r.RDATE + r.RTIME.view());
        id += " Bulletin-ID:<" + r.MAILBID.str() + ">";
    } else {
        from += "." + QTHWORD.str();
    }
    std::string out = crlf(posted) + crlf(id) +
                      crlf("To: " + r.TOCALL.str() + "@" + r.TOBBS.str() + r.LOCATION.str()) +
                      crlf(from) + crlf("Subject: " + r.SUBJECT.str());

    // The leading routing lines become one "Path:" line.
    std::size_t at = 0;
    std::size_t k = 0;
    std::string path;
    while (std::string_view(text).substr(at).starts_with("R:")) {
        const std::size_t eol = text.find("\r\n", at);
        const std::size_t next = eol == std::string::npos ? text.size() : eol + 2;
        path += PATHPIECE(
            ++k, std::string_view(text).substr(at, next - at - (eol == std::string::npos ? 0 : 2)));
        at = next;
    }
    out += crlf(path);
    out.append(text, at);

    std::FILE* f = create(finalname);
    put(f, out, finalname);
    if (std::fclose(f) != 0) platform::fatal_file_error("writing", finalname, errno);
    platform::remove_file(tempname);
}

}  // namespace sola
