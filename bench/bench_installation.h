// A scratch installation with a full message directory for the benchmarks:
// 99,999 records in SOLA.DIR as the server would hold them after years of
// traffic, numbered 1 to 99999, boards spread over A to Z.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/dir_record.h"
#include "common/soladef.h"

namespace sola::bench {

inline constexpr int RECORDS = 99999;

// Makes the directory, points PATH_DAT and PATH_MSG at it and writes
// SOLA.DIR; rdate(i) gives record i's date.
template <typename DateOf>
std::string make_installation(DateOf rdate) {
    char tmpl[] = "/tmp/sola-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::exit(1);
    const std::string dir = tmpl;
    PATH_DAT = dir + "/";
    PATH_MSG = dir + "/";
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(RECORDS) * DIRFILE_SIZE);
    for (int i = 0; i < RECORDS; ++i) {
        DIRFILE r;
        r.MAILNUMBER = std::to_string(i + 1);
        r.MAILBID = std::to_string(i + 1) + "_QB1SOL";
        r.SETBOARD = static_cast<char>('A' + i % 26);
        r.TOCALL = "ALL";
        r.TOBBS = "QB1SOL";
        r.FROMCALL = "QA1ABC";
        r.RDATE = rdate(i);
        r.RTIME = "1200";
        r.SUBJECT = "benchmark message";
        r.SIZE = " 1234";
        r.DUSE = true;
        WRITEDIRFILE(r, bytes.data() + static_cast<std::size_t>(i) * DIRFILE_SIZE);
    }
    std::ofstream(dir + "/SOLA.DIR", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return dir;
}

// The SOLA.DIR bytes of bulletins numbered first to last, as the
// end-to-end benchmarks add them behind the setup tool's seed records:
// board B, to ALL@QA9BBS; live(n) says which are in use.
template <typename Live>
std::string bulletin_records(int first, int last, Live live) {
    std::string bytes(static_cast<std::size_t>(last - first + 1) * DIRFILE_SIZE, '\0');
    for (int n = first; n <= last; ++n) {
        DIRFILE r;
        r.MAILNUMBER = std::to_string(n);
        r.MAILBID = r.MAILNUMBER + "_QA9BBS";
        r.SETBOARD = 'B';
        r.TOCALL = "ALL";
        r.TOBBS = "QA9BBS";
        r.FROMCALL = "QA1ABC";
        r.FROMBBS = "QA9BBS";
        r.RDATE = "261219";
        r.RTIME = "1200";
        r.SUBJECT = "benchmark message " + r.MAILNUMBER.str();
        r.SIZE = " 1234";
        r.DUSE = live(n);
        WRITEDIRFILE(r, reinterpret_cast<std::uint8_t*>(bytes.data()) +
                            static_cast<std::size_t>(n - first) * DIRFILE_SIZE);
    }
    return bytes;
}

// VmRSS of this process in KiB, from /proc/self/status.
inline long resident_kib() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long kib = -1;
    while (in >> key)
        if (key == "VmRSS:") {
            in >> kib;
            break;
        }
    return kib;
}

}  // namespace sola::bench
