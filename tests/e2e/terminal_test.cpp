// kotori3 on a real terminal against tncsim: tmux gives it an 80 x 25
// UTF-8 terminal, capture-pane shows what the operator sees, the
// simulator's control port tells what each TNC received, byte for byte,
// and stty tells whether the terminal got its mode back.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "sim/escaped_text.h"
#include "support/process.h"
#include "support/tmux_pane.h"
#include "support/tncsim_client.h"

namespace sola::e2e {
namespace {

// Drives the terminal program in a tmux pane against a simulator with three TNCs, both set up
// afresh for each test along with a scratch directory. Keys go in through the pane, and the
// outcome is read from three sides: the captured screen, the simulator's transcripts of what each
// TNC received or sent, and files in the directory. Transcripts are cleared just before the action
// to be measured. Every test finishes with quit(), which checks the exit code and the terminal
// mode.
bool has(const std::string& s, std::string_view what) {
    return s.find(what) != std::string::npos;
}

class Kotori : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the tests may rely on sim_
        // and pane_.
        if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
        // Has to start before CONFIG.BBS is written, since the ports that go into the DEVICE lines
        // are chosen at its start.
        sim_ = std::make_unique<TncSim>(TncSim::Options{{"JA1AAA", "JA2BBB", "JA3CCC"}});
        dir_.write("CONFIG.BBS", "NAME Test BBS\r\nDEVICE1 " + sim_->device("JA1AAA") +
                                     "\r\nDEVICE2 " + sim_->device("JA2BBB") + "\r\nDEVICE3 " +
                                     sim_->device("JA3CCC") + "\r\n");
        pane_ = std::make_unique<TmuxPane>(dir_, "SHELL=/bin/sh");
        ASSERT_EQ(pane_->size(), "80x25");
        // The terminal mode is saved on either side of the run. The file "after" is written last,
        // so once its line is there quit() can rely on rc as well.
        pane_->line("cd " + sh_quoted(dir_.path()) + " && stty -g > before; " +
                    sh_quoted(program_path("kotori3")) + "; echo $? > rc; stty -g > after");
        // Keys sent before the program has drawn its title could still end up with the shell.
        const std::string s = pane_->wait_for("ＫＯＴＯＲＩ　パケット通信プログラム");
        ASSERT_TRUE(has(s, "ＫＯＴＯＲＩ　パケット通信プログラム")) << s;
    }

    // ESC and a command key.
    void command(std::string_view key) {
        pane_->key("Escape");
        pane_->type(key);
    }

    // A transcript of the TNC since the last CLEAR: what it received from
    // the terminal (FROMBBS) or sent to it (TOBBS).
    std::string transcript(std::string_view which, std::string_view call) {
        // An answer without "OK " is returned as it is, so a failed comparison shows the
        // simulator's complaint; "?" stands for text that cannot be unescaped.
        const std::string answer = sim_->control(std::string(which) + " " + std::string(call));
        return answer.starts_with("OK ") ? sim::unescape_bytes(answer.substr(3)).value_or("?")
                                         : answer;
    }
    // What the TNC has received, once it holds `expected` or a few seconds
    // have gone; then a moment more, so that nothing further is missed.
    std::string received(std::string_view call, std::string_view expected) {
        std::string bytes = transcript("FROMBBS", call);
        // 100 turns of 50 ms make about 5 seconds. Only the length is compared, so wrong bytes of
        // sufficient length end the wait too and are left for the caller's comparison to show.
        for (int i = 0; i < 100 && bytes.size() < expected.size(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            bytes = transcript("FROMBBS", call);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return transcript("FROMBBS", call);
    }
    // A failed ASSERT leaves only this helper: the test is marked as failed but runs on.
    void clear(std::string_view call) {
        ASSERT_EQ(sim_->control("CLEAR " + std::string(call)), "OK");
    }

    // ESC Q, and the terminal as it was before.
    void quit() {
        command("q");
        ASSERT_TRUE(dir_.wait_for_line("after", 10000)) << pane_->screen();
        EXPECT_EQ(dir_.read("rc"), "0\n");
        EXPECT_EQ(dir_.read("after"), dir_.read("before")) << "terminal mode changed";
    }

    // Destroyed in reverse order: first the pane with the program in it, then the simulator, and
    // last the directory that holds the tmux socket.
    TempDir dir_;
    std::unique_ptr<TncSim> sim_;
    std::unique_ptr<TmuxPane> pane_;
};

// The status window's rows at columns 60 to 80: "Channel:n" and three
// "Stat:(i)" lines of eight digits.
bool status_window(const std::string& screen, char channel) {
    // The 59 blanks fix the column, and the three lines must follow one another directly; blanks
    // after the digits are allowed.
    static const std::regex stat(
        R"(\n {59}Stat:\(1\)[01]{8}\s*\n {59}Stat:\(2\)[01]{8}\s*\n {59}Stat:\(3\)[01]{8})");
    // The channel label has to stand in the very first row, with nothing but blanks before it.
    return screen.starts_with(std::string(59, ' ') + "Channel:" + channel) &&
           std::regex_search(screen, stat);
}

TEST_F(Kotori, TypedCommandsReachTheSelectedTncAndEscDigitSwitches) {
    // No channel has been picked yet, so this shows that the program starts on channel 2.
    pane_->line("MYCALL");
    std::string s = pane_->wait_for("MYCALL JA2BBB");
    EXPECT_TRUE(has(s, "MYCALL JA2BBB")) << s;
    EXPECT_TRUE(status_window(s, '2')) << s;
    EXPECT_TRUE(has(s, "Stat:(2)10000101")) << s;

    const struct {
        const char* key;
        const char* call;
    } channels[] = {{"1", "JA1AAA"}, {"3", "JA3CCC"}, {"2", "JA2BBB"}};
    // Channel 2 comes last because it is the starting one: in the order 1, 3, 2 every step is a
    // real switch.
    for (const auto& c : channels) {
        SCOPED_TRACE(c.key);
        clear(c.call);
        command(c.key);
        pane_->line("MYCALL");
        // Both conditions must hold in one capture, as the TNC's reply and the status window need
        // not appear at the same moment.
        s = pane_->wait_for([&](const std::string& t) {
            return has(t, std::string("MYCALL ") + c.call) && status_window(t, c.key[0]);
        });
        EXPECT_TRUE(status_window(s, c.key[0])) << s;
        // Exact equality also proves that neither ESC nor the digit went on to the TNC.
        EXPECT_EQ(received(c.call, "MYCALL\r"), "MYCALL\r");
    }
    std::cout << "---- screen after ESC 1/3/2 and MYCALL on each ----\n" << s;

    command("h");
    s = pane_->wait_for("ESC S : ＴＮＣのパラメータを設定する。");
    EXPECT_TRUE(has(s, "＊＊＊　ＫＯＴＯＲＩ　ヘルプ・メッセージ　＊＊＊")) << s;
    EXPECT_TRUE(has(s, "ESC Q : ＫＯＴＯＲＩの終了（全てのファイルをクローズして終了）")) << s;
    std::cout << "---- help ----\n" << s;
    quit();
}

TEST_F(Kotori, UploadSendsEachLineWithACarriageReturn) {
    dir_.write("three.txt", "a\r\n\r\nb\r\n");
    // Longer than the 255 characters sent as one line, so it goes out as 255 and 45, each with its
    // CR.
    dir_.write("long.txt", std::string(300, 'x') + "\r\n");
    const struct {
        const char* name;
        // One CR for each line and one more after the file: "a", an empty line and "b" give a CR,
        // CR, b CR, and then the extra CR.
        std::string sent;
    } cases[] = {
        {"three.txt", "a\r\rb\r\r"},
        {"long.txt", std::string(255, 'x') + "\r" + std::string(45, 'x') + "\r\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear("JA2BBB");
        command("u");
        pane_->line(c.name);
        // The file name tells this upload's message from that of the previous one, which may still
        // be on the screen.
        const std::string s = pane_->wait_for(std::string("ファイル") + c.name + "を送信中です。");
        EXPECT_TRUE(
            has(pane_->wait_for("ファイル送信が終了しました。"), "ファイル送信が終了しました。"))
            << s;
        EXPECT_EQ(received("JA2BBB", c.sent), c.sent);
    }
    std::cout << "---- after two uploads ----\n" << pane_->screen();

    clear("JA2BBB");
    command("U");
    pane_->line("nosuch.txt");
    const std::string s = pane_->wait_for("ファイルが見つかりません！");
    EXPECT_TRUE(has(s, "ファイルが見つかりません！")) << s;
    // With nothing expected the polling loop ends at once, and received() only waits its closing
    // 200 ms for stray bytes.
    EXPECT_EQ(received("JA2BBB", ""), "");
    quit();
}

TEST_F(Kotori, CaptureWritesEveryReceivedByte) {
    command("d");
    // The directory does not exist, so opening the capture file has to fail with a message, and
    // the program must go on to accept the next command.
    pane_->line("nodir/cap.txt");
    std::string s = pane_->wait_for("IOResult=");
    EXPECT_TRUE(has(s, "IOResult=2")) << s;

    // Cleared before the capture starts and with no traffic until it is open, so the transcript
    // and the file cover the same bytes.
    clear("JA2BBB");
    command("d");
    pane_->line("cap.txt");
    s = pane_->wait_for("IOResult=0");
    ASSERT_TRUE(has(s, "IOResult=0")) << s;
    ASSERT_EQ(sim_->control("STATION JA9ZZZ ACCEPT"), "OK");
    ASSERT_EQ(sim_->control("CONNECT JA9ZZZ JA2BBB"), "OK CONNECTED");
    // The doubled backslashes pass the escapes on as text; the simulator turns them into the bytes
    // 00h and CR.
    ASSERT_EQ(sim_->control("SEND JA9ZZZ hello\\x00world\\r"), "OK");
    s = pane_->wait_for("helloworld");
    EXPECT_TRUE(has(s, "*** CONNECTED to JA9ZZZ")) << s;
    EXPECT_TRUE(has(s, "helloworld")) << "00h is not shown\n" << s;
    // The same key, in either case, ends the capture; the file is read only after the closing
    // message.
    command("D");
    s = pane_->wait_for("ダウンロード終了");
    EXPECT_TRUE(has(s, "ダウンロード終了")) << s;
    std::cout << "---- capture ----\n" << s;

    // Byte for byte what the TNC sent since the capture began.
    const std::string to_bbs = transcript("TOBBS", "JA2BBB");
    EXPECT_EQ(dir_.read("cap.txt"), to_bbs) << sim::escape_bytes(to_bbs);
    // The length is given because a plain C string would end at the 00h: 5 + 1 + 5 + 1 = 12.
    EXPECT_TRUE(has(dir_.read("cap.txt"), std::string("hello\0world\r", 12)));
    quit();
}

TEST_F(Kotori, TncSetSendsTheClockAndTheParameterFile) {
    dir_.write("kotori.tnc", "ECHO OFF\r\nCONOK OFF\r\n");
    // The 03h stands in a literal of its own, since the hex escape would otherwise swallow the D
    // and A as further hex digits. The whole match is 1 + 3 + 10 + 1 = 15 bytes.
    static const std::regex da(
        "\x03"
        "DA \\d{10}\r");
    clear("JA2BBB");
    command("s");
    std::string s = pane_->wait_for("Set TNC parameter into \"KOTORI.TNC\"");
    EXPECT_TRUE(has(s, "Set TNC parameter into \"KOTORI.TNC\"")) << s;
    // The question marks only supply the length to wait for, as the clock digits cannot be known
    // beforehand.
    std::string bytes = received("JA2BBB", std::string(15, '?') + "ECHO OFF\rCONOK OFF\r");
    // 15 bytes of clock command, then 9 and 10 for the two lines of the file, each ending in a
    // single CR.
    EXPECT_EQ(bytes.size(), 15u + 19u) << bytes;
    EXPECT_TRUE(std::regex_match(bytes.substr(0, 15), da)) << bytes;
    EXPECT_EQ(bytes.substr(15), "ECHO OFF\rCONOK OFF\r");
    std::cout << "---- S with kotori.tnc; the TNC received: " << sim::escape_bytes(bytes) << "\n"
              << s;

    // Without the file the clock command must go out alone: the match below covers all bytes, so
    // anything extra fails it.
    std::remove((dir_ / "kotori.tnc").c_str());
    clear("JA2BBB");
    command("S");
    bytes = received("JA2BBB", std::string(15, '?'));
    EXPECT_TRUE(std::regex_match(bytes, da)) << sim::escape_bytes(bytes);
    std::cout << "---- S without kotori.tnc; the TNC received: " << sim::escape_bytes(bytes)
              << "\n";
    quit();
}

TEST_F(Kotori, ShellOnKeyOAndBack) {
    command("o");
    // The shell's prompt on the terminal given back.
    std::string s = pane_->wait_for([](const std::string& t) { return !has(t, "Channel:"); });
    ASSERT_FALSE(has(s, "Channel:")) << s;
    // The shell has to work out the 42, so the awaited text can only be its output and not the
    // echo of the typed line.
    pane_->line("echo shell-$((6*7))");
    s = pane_->wait_for("shell-42");
    EXPECT_TRUE(has(s, "shell-42")) << s;
    std::cout << "---- the shell of key O ----\n" << s;
    pane_->line("exit");
    // The status window must come back with channel 2 still selected, which the MYCALL below
    // confirms from the TNC's side.
    s = pane_->wait_for([](const std::string& t) { return status_window(t, '2'); });
    EXPECT_TRUE(has(s, "ＫＯＴＯＲＩ　パケット通信プログラム")) << "screen drawn again\n" << s;
    pane_->line("MYCALL");
    s = pane_->wait_for("MYCALL JA2BBB");
    EXPECT_TRUE(has(s, "MYCALL JA2BBB")) << "keys reach the terminal again\n" << s;
    quit();
}

}  // namespace
}  // namespace sola::e2e
