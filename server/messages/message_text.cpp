// Receiving a message text byte by byte, with the wait for each byte
// bounded by the input time-out, and writing the message file. A posting
// that fails leaves only its temporary file, which the task's next posting
// overwrites; the message file appears only once the text is complete.
#include "server/messages/message_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/case.h"
#include "common/dates.h"
#include "common/soladef.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"
#include "server/core/file_faults.h"
#include "server/core/scheduler.h"
#include "server/messages/input_wait.h"
#include "server/messages/message_access.h"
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

// The file a text is written to. After the first failed write, or once
// the data drive is down to its reserve, nothing more is written: err says
// why, the console has been told, and the file is to be removed.
struct TextFile {
    std::string path;
    std::FILE* f = nullptr;
    int err = 0;
    std::int64_t written = 0;
    std::int64_t limit = 0;  // bytes the file may take; 0: no limit

    explicit TextFile(std::string_view p) : path(p), f(platform::open_file(p, "wb")) {
        if (!f) fail(errno);
    }
    void fail(int e) {
        err = e;
        WRITEFAULT(path, e);
    }
    // Whether bytes more may be written while the reserve stays free.
    bool room(std::size_t bytes) {
        if (err != 0) return false;
        if (ROOMFOR(static_cast<std::int64_t>(bytes))) return true;
        err = ENOSPC;
        FILEFAULT(path + ": the data drive is down to its reserve of " +
                  std::to_string(DISKRESERVEKB) + " KB free (DISKRESERVE); the text is not saved");
        return false;
    }
    void put(std::string_view bytes) {
        if (err != 0) return;
        written += static_cast<std::int64_t>(bytes.size());
        if (limit > 0 && written > limit) {
            err = EMSGSIZE;
            FILEFAULT(path + ": the text is longer than " + std::to_string(MAXSIZEKB) +
                      " KB (MAXSIZE); it is not saved");
            return;
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail(errno);
    }
    // Closes the file; false, with the file removed, when anything failed.
    bool close() {
        if (f && std::fclose(f) != 0 && err == 0) fail(errno);
        f = nullptr;
        if (err != 0) platform::remove_file(path);
        return err == 0;
    }
};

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

bool GETMAILTEXT(DIRFILE& record, bool fwdmode, std::string_view tempname, int& diskerr) {
    record.FWDPATH.clear();
    TextFile file(tempname);
    // Past it the text is still read to its end, so that none of its lines
    // is taken for a command, and dropped.
    file.limit = MAXSIZEKB * 1024;
    if (!fwdmode && !PMB) {
        const std::string header = PLAINHEADER(record);
        if (file.room(header.size())) file.put(header);
    }

    bool end = false;
    bool ctrlz = false;
    // Typed by a station that may not say where a message came from,
    // lines beginning "R:" are only text.
    bool leading = fwdmode || MAYROUTE();
    bool timedout = false;
    PACER pace(BYTESPERTURN);
    while (!end && !timedout && LINKON()) {
        std::string line;
        file.room(LINEMAX + 1);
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
            pace.step();
            if (c == CTRLZ) ctrlz = true;
            if (fwdmode && !ctrlz)
                file.put(c == CR ? std::string_view("\r\n") : std::string_view(&c, 1));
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
            if (!end && !fwdmode) file.put(line.ends_with(CR) ? line + '\n' : line);
            if (leading) READRLINE(record, nocr(line));
        } else {
            LOGOUT();
        }
    }
    if (CN == 0) {
        const std::string footer = FOOTER();
        if (file.room(footer.size())) file.put(footer);
    }
    const bool saved = file.close();
    diskerr = file.err;
    if (end && saved) {
        record.SIZE = FILESIZETEXT(tempname).view();
    } else {
        record.DUSE = false;
    }
    return end && saved && !timedout && LINKON();
}

bool PUTTEXTFILE(std::string_view path, std::string_view bytes, int& diskerr) {
    TextFile file(path);
    if (file.room(bytes.size())) file.put(bytes);
    const bool saved = file.close();
    diskerr = file.err;
    return saved;
}

bool PUTMAILFILE(std::string_view tempname, std::string_view finalname, const DIRFILE& r,
                 bool fwdmode) {
    const auto failed = [&](int err) {
        platform::remove_file(tempname);
        errno = err;
        return false;
    };
    if (!PMB) {
        const std::string from = platform::find_path(tempname);
        const std::string to = platform::find_path(finalname);
        if (std::rename(from.c_str(), to.c_str()) == 0) return true;
        const int err = errno;
        WRITEFAULT(finalname, err);
        return failed(err);
    }
    std::string text;
    std::FILE* in = platform::open_file(tempname, "rb");
    if (!in) {
        const int err = errno;
        FILEFAULT("reading " + std::string(tempname) + ": " + std::strerror(err));
        return failed(err);
    }
    char buf[8192];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
    std::fclose(in);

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
    const bool routed = fwdmode || MAYROUTE();
    while (routed && std::string_view(text).substr(at).starts_with("R:")) {
        const std::size_t eol = text.find("\r\n", at);
        const std::size_t next = eol == std::string::npos ? text.size() : eol + 2;
        path += PATHPIECE(
            ++k, std::string_view(text).substr(at, next - at - (eol == std::string::npos ? 0 : 2)));
        at = next;
    }
    out += crlf(path);
    out.append(text, at);

    TextFile file(finalname);
    file.put(out);
    if (!file.close()) return failed(file.err);
    platform::remove_file(tempname);
    return true;
}

}  // namespace sola
