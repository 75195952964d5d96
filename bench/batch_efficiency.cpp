// The link efficiency of the batch exchange: twenty bulletins of 2 KiB go
// from one BBS to another over a simulated 1200 bit/s link (120 bytes a
// second both ways), and the figure is the bulletins' bytes divided by
// what the link could have carried in the time the run took, from the
// sysop's start to the end of the run. Both servers and the simulator run
// ten times faster under libfaketime; the time is counted on their clock.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/dir_record.h"
#include "support/bbs_fixture.h"

using namespace sola;
using namespace sola::e2e;

namespace {

constexpr int FASTER = 10;
constexpr int BULLETINS = 20;
constexpr int TEXT_BYTES = 2048;
constexpr double LINK_BYTES_PER_SECOND = 120;

// The bulletins, numbered 101 on, laid into A's SOLA.DIR and message
// directories as the server would have stored them.
void lay_bulletins(const TempDir& dir) {
    std::string records = dir.read("dat/SOLA.DIR");
    for (int i = 0; i < BULLETINS; ++i) {
        const std::string n = std::to_string(101 + i);
        std::string text;
        while (text.size() < TEXT_BYTES)
            text += "Line of bulletin " + n + " for the benchmark.\r\n";
        text.resize(TEXT_BYTES - 2);
        text += "\r\n";
        const std::string file = "msg/MSG" + n.substr(n.size() - 1) + "/" + n;
        dir.write(file, text);
        DIRFILE r;
        r.MAILNUMBER = n;
        r.MAILBID = n + "_QA1BBS";
        r.SETBOARD = 'B';
        r.TOCALL = "ALL";
        r.TOBBS = "JPN";
        r.FROMCALL = "QA2ABC";
        r.FROMBBS = "QA1BBS";
        r.RDATE = "261220";
        r.RTIME = "1200";
        r.ODATE = "261220";
        r.OTIME = "1200";
        r.SUBJECT = "Benchmark bulletin " + n;
        r.SIZE = std::to_string(TEXT_BYTES);
        r.FILEPATH = "msg\\MSG" + n.substr(n.size() - 1) + "\\" + n;
        r.FWDFLAG = true;
        r.DUSE = true;
        std::string bytes(DIRFILE_SIZE, '\0');
        WRITEDIRFILE(r, reinterpret_cast<std::uint8_t*>(bytes.data()));
        records += bytes;
    }
    dir.write("dat/SOLA.DIR", records);
}

}  // namespace

int main() {
    TncSim sim({.tncs = network_tncs({"QA1BBS", "QB1BBS"}), .faster = FASTER});
    BbsFixture a({.faster = FASTER, .call = "QA1BBS", .shared_sim = &sim});
    BbsFixture b({.faster = FASTER, .call = "QB1BBS", .shared_sim = &sim});
    a.prepare();
    b.prepare();
    a.dir().write("dat/FWD.MB",
                  "F1 0023 QB1BBS\r\nC QB1BBS-1\r\nR CONNECTED\r\n@BULL\r\n***EOF\r\n");
    b.dir().write("dat/FWD.MB", "F1 0023 QA1BBS\r\n@BULL\r\n***EOF\r\n");
    lay_bulletins(a.dir());
    a.start();
    b.start();
    for (const char* tnc : {"QA1BBS-1", "QB1BBS-1"})
        sim.control("FAULT " + std::string(tnc) + " SPEED " +
                    std::to_string(static_cast<int>(LINK_BYTES_PER_SECOND)));

    const auto start = std::chrono::steady_clock::now();
    a.server().write_stdin(
        "\x02\x06"
        "1\r");  // watch port 1, where the run's end is shown; start it
    const bool ended = a.server().wait_for_out("Forwarding End. [1]", 600000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * FASTER;

    int filed = 0;
    const std::string dir = b.dir().read("dat/SOLA.DIR");
    for (int i = 0; i < BULLETINS; ++i)
        if (dir.find(std::to_string(101 + i) + "_QA1BBS") != std::string::npos) ++filed;
    const double payload = static_cast<double>(filed) * TEXT_BYTES;
    std::printf("batch exchange: %d of %d bulletins of %d bytes in %.1f s at %.0f bytes/s\n", filed,
                BULLETINS, TEXT_BYTES, seconds, LINK_BYTES_PER_SECOND);
    std::printf("link efficiency: %.3f (payload / (elapsed x %.0f))\n",
                payload / (seconds * LINK_BYTES_PER_SECOND), LINK_BYTES_PER_SECOND);
    return ended && filed == BULLETINS ? 0 : 1;
}
