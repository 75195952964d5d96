// A data drive that fills up under the server: a posting the disk cannot
// take is answered and leaves nothing behind, every posting acknowledged
// before stays whole, the ports serve on, and postings work again once
// there is room.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/sola_dir.h"
#include "support/store_check.h"

namespace sola::e2e {
namespace {

const std::string PROMPT_END = " >\r\n";
const std::string REFUSED = "*** Disk full, not saved\r\n";

// The installation on a small file system of its own: a tmpfs in a mount
// namespace private to this test process, which the server and the tools
// it starts share and which ends with it. False when mounting is refused.
bool small_filesystem(const std::string& dir, const char* size) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, size) == 0;
}

// Takes the small file system away before the fixture removes the
// installation, so that no empty mount point is left in /tmp.
struct Unmount {
    std::string dir;
    ~Unmount() {
        if (!dir.empty()) ::umount2(dir.c_str(), MNT_DETACH);
    }
};

// Where mounting is refused, a file-size limit makes a long text fail the
// same way (EFBIG, the signal ignored) for every program started from here.
void file_size_limit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{bytes, bytes};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
}

bool wait_either(Caller& c, std::string_view a, std::string_view b, int timeout_ms = 10000) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        const std::string& got = c.link().received();
        if (got.find(a) != std::string::npos || got.find(b) != std::string::npos) return true;
        c.link().read_for(20);
    }
    return false;
}

std::unique_ptr<Caller> login(BbsFixture& bbs, std::string_view call, int port) {
    auto caller = bbs.call(call, port);
    EXPECT_TRUE(caller->wait_for(PROMPT_END)) << caller->link().received();
    caller->link().take();
    return caller;
}

struct Posting {
    std::string subject, text;
    std::string number;  // empty when refused
    std::string answer;  // what came before the prompt at its end
};

// Lines of about 250 bytes making a text of some kilobytes, unique to tag.
std::string text_of(const std::string& tag, int kilobytes) {
    std::string text;
    for (int i = 0; text.size() < static_cast<std::size_t>(kilobytes) * 1024; ++i)
        text += tag + " line " + std::to_string(i) + " " + std::string(230, 'a' + i % 26) + "\r\n";
    return text;
}

// Posts a bulletin: its number when the server stored it, the refusal's
// answer when it did not (before the subject is asked, or after the text).
Posting post(Caller& c, const std::string& tag, int kilobytes) {
    Posting p{"full disk " + tag, text_of(tag, kilobytes), {}, {}};
    c.link().take();
    c.send_line("SB ALL");
    EXPECT_TRUE(wait_either(c, "Subject:\r\n", PROMPT_END)) << c.link().received();
    if (c.link().received().find("Subject:") == std::string::npos) {
        p.answer = c.link().take();
        return p;
    }
    c.link().take();
    c.send_line(p.subject);
    EXPECT_TRUE(c.wait_for("\r\n")) << c.link().received();
    const std::string pse = c.link().take();
    c.link().send(p.text + "/EX\r\n");
    EXPECT_TRUE(c.wait_for(PROMPT_END, 30000)) << c.link().received();
    p.answer = c.link().take();
    if (p.answer.find(REFUSED) == std::string::npos) {
        const std::size_t at = pse.find("Pse Message #");
        EXPECT_NE(at, std::string::npos) << pse;
        if (at != std::string::npos) p.number = pse.substr(at + 13, pse.find('\r', at) - at - 13);
    }
    return p;
}

// A partner calling in on port delivers a block of two texts the disk
// cannot take; none of them may be filed, nor its identifier.
void batch_refused(BbsFixture& bbs, int port, int kilobytes) {
    auto p = bbs.call("QC1BBS", port);
    ASSERT_TRUE(p->wait_for(PROMPT_END)) << p->link().received();
    std::string texts;
    for (const char* bid : {"FD1_QC1BBS", "FD2_QC1BBS"})
        texts += std::string("full ") + bid + "\r\nR:261201/0300Z @:QC1BBS.TOK.JPN\r\n" +
                 text_of(bid, kilobytes) + "\x1a\r\n";
    p->link().send(
        "[TST-1.0-FH$]\r\nFB B QC1XYZ JPN ALL FD1_QC1BBS 82000\r\n"
        "FB B QC1XYZ JPN ALL FD2_QC1BBS 82000\r\nF>\r\n");
    ASSERT_TRUE(p->wait_for("FS ++\r\n")) << p->link().received();
    p->link().send(texts);
    // Nothing is offered back; the partner ends the exchange.
    EXPECT_TRUE(p->wait_for("FF\r\n", 20000)) << p->link().received();
    p->send_line("FQ");
    EXPECT_TRUE(p->link().wait_closed(30000)) << "the partner is not logged out";
    EXPECT_TRUE(live_with_bid(bbs.dir(), "FD1_QC1BBS").empty());
    EXPECT_TRUE(live_with_bid(bbs.dir(), "FD2_QC1BBS").empty());
    EXPECT_EQ(bbs.dir().read("dat/FWD.BID").find("FD"), std::string::npos);
}

// A caller's answer to L comes, with its prompt: the port serves.
void serves(Caller& c) {
    c.link().take();
    c.send_line("L");
    EXPECT_TRUE(c.wait_for(PROMPT_END)) << c.link().received();
    EXPECT_EQ(c.link().take().find("*** "), std::string::npos);
}

void check_store(BbsFixture& bbs, const std::vector<Posting>& accepted) {
    EXPECT_EQ(store_faults(bbs.dir()), std::vector<std::string>{});
    EXPECT_EQ(stray_message_files(bbs.dir()), std::vector<std::string>{});
    for (const Posting& p : accepted) {
        const std::string file = message_file(bbs.dir(), p.number);
        EXPECT_NE(file.find("Subject: " + p.subject + "\r\n\r\n" + p.text), std::string::npos)
            << "message " << p.number << " is not whole";
    }
}

// Fills the file system holding path to the last byte; what it wrote.
std::uintmax_t fill_up(const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    const std::string block(4096, 'f');
    std::uintmax_t n = 0;
    while (f.write(block.data(), block.size()) && f.flush()) n += block.size();
    return n;
}

std::uintmax_t free_bytes(const std::string& dir) {
    return std::filesystem::space(dir).available;
}

TEST(FullDisk, RefusedPostingsLeaveNothingAndThePortsServeOn) {
    constexpr int RESERVE_KB = 64;
    BbsFixture bbs(
        {.ports = 3, .faster = 10, .config = {"DISKRESERVE " + std::to_string(RESERVE_KB)}});
    const bool mounted = small_filesystem(bbs.dir().path(), "size=768k");
    const Unmount unmount{mounted ? bbs.dir().path() : std::string()};
    if (!mounted) file_size_limit(64 * 1024);
    bbs.prepare();
    bbs.dir().write("dat/FWD.MB", "F3 2525 QC1BBS\r\n***EOF\r\n");  // it only calls in
    bbs.start();
    // Room the sysop can give back later.
    const std::string filler = bbs.dir() / "filler";
    if (mounted) std::ofstream(filler, std::ios::binary) << std::string(128 * 1024, 'f');

    auto a = login(bbs, "QA1ABC", 1);
    auto b = login(bbs, "QA1XYZ", 2);
    auto c = login(bbs, "QA1PQR", 3);
    std::vector<Posting> accepted;
    int refused = 0;
    // Until the disk is full; then three more, on every port.
    for (int i = 0; i < 80 && refused < 3; ++i) {
        Caller& who = refused == 0 ? *a : refused == 1 ? *b : *c;
        // Without a small file system, only a text past the limit fails.
        const int kilobytes = mounted ? 24 : (i >= 2 ? 80 : 12);
        Posting p = post(who, "p" + std::to_string(i), kilobytes);
        if (p.number.empty()) {
            ++refused;
            EXPECT_NE(p.answer.find(REFUSED), std::string::npos) << p.answer;
        } else {
            EXPECT_EQ(p.answer.find("***"), std::string::npos) << p.answer;
            accepted.push_back(p);
        }
    }
    ASSERT_EQ(refused, 3) << "the disk never filled";
    EXPECT_GE(accepted.size(), 2u);
    if (mounted) {
        // The postings stopped at the reserve; what else fills the disk
        // now leaves no byte, and even the number file cannot be written.
        EXPECT_GE(free_bytes(bbs.dir().path()), (RESERVE_KB - 8) * 1024u);
        EXPECT_GT(fill_up(bbs.dir() / "filler2"), 0u);
        for (Caller* who : {a.get(), b.get(), c.get()}) {
            const Posting p = post(*who, "full" + std::to_string(refused++), 12);
            EXPECT_TRUE(p.number.empty());
            EXPECT_NE(p.answer.find(REFUSED), std::string::npos) << p.answer;
        }
    }
    // A partner's batch the same way, on port 3 while its caller is away.
    c->send_line("B");
    ASSERT_TRUE(c->link().wait_closed(10000));
    // The logout ends with the beacon, sent in command mode.
    ASSERT_TRUE(bbs.tnc_wait(3, "Mail For", 10000));
    batch_refused(bbs, 3, mounted ? 8 : 80);
    ASSERT_TRUE(bbs.tnc_wait(3, "Mail For", 10000));
    c = login(bbs, "QA1PQR", 3);
    serves(*a);
    serves(*b);
    serves(*c);
    check_store(bbs, accepted);
    const std::string err = bbs.server().err();
    EXPECT_NE(err.find("sola: writing "), std::string::npos) << err;
    // The console (a headless server's standard output) has it too.
    const std::size_t line = err.find("sola: writing ");
    if (line != std::string::npos) {
        const std::string said = err.substr(line + 6, err.find('\n', line) - line - 6);
        EXPECT_NE(bbs.server().out().find(said), std::string::npos) << said;
    }
    EXPECT_NE(err.find(mounted ? "No space left on device" : "File too large"), std::string::npos)
        << err;

    // Room again: postings are taken again, on every port.
    if (mounted) {
        std::filesystem::remove(filler);
        std::filesystem::remove(bbs.dir() / "filler2");
    }
    for (Caller* who : {a.get(), b.get(), c.get()}) {
        Posting p = post(*who, "again" + std::to_string(accepted.size()), 12);
        EXPECT_FALSE(p.number.empty()) << p.answer;
        if (!p.number.empty()) accepted.push_back(p);
    }
    check_store(bbs, accepted);
    EXPECT_TRUE(bbs.server().running());
}

}  // namespace
}  // namespace sola::e2e
