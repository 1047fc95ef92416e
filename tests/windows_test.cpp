// The Windows programs under Wine, against the Linux ones: qv7inv-headless.exe's golden screens,
// dumps, credits and statuses; qv7inv.exe's command line, its window under Xvfb with a window
// manager (title, keys, picture, the screenshot, minimized and fullscreen, the close button and
// Ctrl-C, its ending and status; the pacing, the hold, the window's own keys and the show are the
// host core's, tested in host_core_test.cpp and show_test.cpp); and the DLLs both import.
// QV7_WINDOWS_BUILD names the Windows build (scripts/windows.sh test runs this).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "dumps.h"
#include "golden_table.h"
#include "support.h"
#include "x_display.h"

namespace {

using namespace xtest;
using testsupport::kCredits;

fs::path WindowsBuild() {
    const char* build = std::getenv("QV7_WINDOWS_BUILD");
    return build ? build : "build/windows";
}

std::vector<std::string> Wine(const char* exe) {
    return {"/usr/bin/wine", (WindowsBuild() / exe).string()};
}

const char* const kHeadlessExe = "hosts/headless/qv7inv-headless.exe";
const char* const kWindowExe = "hosts/win32/qv7inv.exe";
const char* const kDoubleClickExe = "tests/windows/double-click.exe";

std::vector<std::string> With(std::vector<std::string> command,
                              const std::vector<std::string>& args) {
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// An archive of distinct values, and one cut short in its background.
void WriteSample(const TempDir& dir) {
    testsupport::WriteFile(dir / "qv7_inv.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + " of the info text\r\n";
    testsupport::WriteFile(dir / "qv7_inf.dat", text);
}

void WriteSampleWithFarewell(const TempDir& dir) {
    WriteSample(dir);
    testsupport::WriteFile(dir / "QV7_END.DAT", std::string("Party on!\r\nSee you at Easter!\r\n"));
}

void WriteCut(const TempDir& dir) {
    std::vector<uint8_t> archive = testsupport::BuildArchive(testsupport::SampleArchive());
    archive.resize(archive.size() - 1000);
    testsupport::WriteFile(dir / "qv7_inv.dat", archive);
}

TEST(WindowsHeadless, GoldenScreensPassUnderWine) {
    golden::CheckScreens(Wine(kHeadlessExe), QV7_DEMO_DIR, false);
}

// The same runs of the Linux and the Windows headless host: statuses, standard output and every
// dump byte for byte.
TEST(WindowsHeadless, DumpsCreditsAndStatusesEqualLinux) {
    struct Case {
        const char* what;
        void (*write)(const TempDir&);
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {"the viewer scrolled",
         WriteSample,
         {"--keys", "30:Space,90:Down,100:PgDn,110:Up,150:Esc", "--dump", "20:intro.dump", "--dump",
          "120:viewer.dump", "--last-dump", "last.dump"},
         0},
        {"a farewell in place of the credits",
         WriteSampleWithFarewell,
         {"--keys", "30:Space,60:Esc"},
         0},
        {"no archive", nullptr, {}, 0},
        {"an archive cut short", WriteCut, {}, 7},
        {"the font buffer refused", WriteSample, {"--refuse-alloc", "1"}, 2},
        {"no VBE", WriteSample, {"--vbe", "none"}, 1},
        {"a small PC", WriteSample, {"--memory", "1"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir linux, windows;
        if (c.write) {
            c.write(linux);
            c.write(windows);
        }
        const RunResult l =
            testsupport::Run(With({testsupport::HeadlessPath()}, c.args), linux.path());
        const RunResult w = testsupport::Run(With(Wine(kHeadlessExe), c.args), windows.path());
        EXPECT_EQ(l.status, c.status) << l.err;
        EXPECT_EQ(w.status, c.status) << w.err;
        EXPECT_EQ(w.out, l.out);
        for (const char* dump : {"intro.dump", "viewer.dump", "last.dump"}) {
            if (!fs::exists(linux / dump)) continue;
            EXPECT_TRUE(testsupport::ReadFile(windows / dump) ==
                        testsupport::ReadFile(linux / dump))
                << dump;
        }
    }
}

TEST(WindowsHeadless, RecordingSaysThisBuildHasNoEncoder) {
    TempDir dir;
    WriteSample(dir);
    const RunResult r =
        testsupport::Run(With(Wine(kHeadlessExe), {"--record", "run.gif"}), dir.path());
    EXPECT_EQ(r.status, 73);
    EXPECT_EQ(r.err,
              "qv7inv-headless: run.gif: this build has no GIF or video encoder (the Linux build "
              "has)\n");
    EXPECT_FALSE(fs::exists(dir / "run.gif"));
}

// Only DLLs that every Windows 8 or later has: nothing of zlib, GCC's or mingw-w64's run-time
// libraries as DLLs, which Wine happens to bring along and a PC does not.
TEST(WindowsPrograms, ImportOnlyTheSystemsDlls) {
    const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                             "msvcrt.dll", "winmm.dll"};
    for (const char* exe : {kHeadlessExe, kWindowExe}) {
        SCOPED_TRACE(exe);
        const RunResult r = testsupport::Run(
            {"/usr/bin/x86_64-w64-mingw32-objdump", "-p", (WindowsBuild() / exe).string()}, ".");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> dlls;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("DLL Name: ");
            if (at == std::string::npos) continue;
            std::string name = line.substr(at + 10);
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            dlls.push_back(name);
        }
        EXPECT_NE(std::find(dlls.begin(), dlls.end(), "kernel32.dll"), dlls.end()) << r.out;
        for (const std::string& dll : dlls)
            EXPECT_NE(std::find(system.begin(), system.end(), dll), system.end()) << dll;
    }
}

class WindowsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing =
            testsupport::MissingTools({"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xwd",
                                       "/usr/bin/openbox", "/usr/bin/wmctrl", "/usr/bin/wine"});
        ASSERT_EQ(missing, "") << "not installed";
        WriteSample(data_);
        server_ = std::make_unique<XServer>("1280x1024");
        ASSERT_TRUE(server_->Ready()) << "Xvfb did not start";
        ASSERT_TRUE(server_->StartWindowManager());
    }

    std::vector<std::string> Environment() const {
        return EnvironmentWith({"DISPLAY=" + server_->display()});
    }

    // Starts qv7inv.exe with `args` in `cwd` (the data folder when none is given), its standard
    // input `in` (/dev/null when none is given).
    void Start(const std::vector<std::string>& args = {}, const fs::path& cwd = {}, int in = -1) {
        program_ = std::make_unique<Process>(With(Wine(kWindowExe), args),
                                             cwd.empty() ? data_.path() : cwd, Environment(),
                                             data_ / "out.txt", data_ / "err.txt", -1, in);
    }

    // Starts it and waits for its window, titled as `name` (a regular expression) says.
    void Launch(const std::vector<std::string>& args = {}, const fs::path& cwd = {}, int in = -1,
                const char* name = "^qv7inv - ") {
        Start(args, cwd, in);
        const auto deadline = Clock::now() + 30s;
        while (window_.empty() && Clock::now() < deadline) {
            const RunResult r = server_->Tool(
                {"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--name", name});
            std::istringstream(r.out) >> window_;
            if (window_.empty()) std::this_thread::sleep_for(50ms);
        }
        ASSERT_FALSE(window_.empty()) << "no window appeared; stderr: " << Text(data_ / "err.txt");
    }

    std::string WindowName() const { return server_->WindowName(window_); }

    Dump HeadlessDump(const std::string& keys, int at) const {
        return HeadlessDumps({testsupport::HeadlessPath()}, data_.path(), keys, {at})[0];
    }

    // Waits for the run to end; its status, its output in out_ and err_.
    int Finish() {
        if (!program_->Wait(30s)) return -1;
        out_ = Text(data_ / "out.txt");
        err_ = Text(data_ / "err.txt");
        return program_->status();
    }

    // Takes screenshots of the fullscreen window of a show (1280x1024: the picture at twice its
    // size, black above and below) until one shows one of `dumps`, or `limit` has passed; which
    // one it showed, or -1.
    int FullscreenShowsOneOf(const std::vector<const Dump*>& dumps,
                             std::chrono::seconds limit = 20s) const {
        const auto deadline = Clock::now() + limit;
        do {
            const Image shot = server_->Screenshot(window_);
            if (shot.width == 1280 && shot.height == 1024) {
                for (size_t i = 0; i < dumps.size(); ++i) {
                    if (Mismatches(shot, *dumps[i], {0, 32, 1280, 960}, &kAnimationWindow) == 0)
                        return int(i);
                }
            }
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < deadline);
        return -1;
    }

    // Presses Esc every half second until the run ends; its status.
    int EndWithEsc() {
        const auto deadline = Clock::now() + 20s;
        while (!program_->Wait(500ms) && Clock::now() < deadline)
            server_->Keys(window_, {"Escape"});
        return Finish();
    }

    TempDir data_;
    std::unique_ptr<XServer> server_;
    std::unique_ptr<Process> program_;
    std::string window_, out_, err_;
};

TEST_F(WindowsWindowTest, ShowsTheTitleThenTheViewerAsTheHeadlessHostAndEscEndsItWithStatusZero) {
    const Dump title = HeadlessDump("", 120);
    const Dump viewer = HeadlessDump("60:Space", 200);
    const Dump scrolled = HeadlessDump("60:Space,200:Down", 300);
    Launch();
    EXPECT_EQ(WindowName(), "qv7inv - " + data_.path().filename().string());
    EXPECT_EQ(server_->ShowsEventually(window_, title, &kAnimationWindow), 0);
    server_->Keys(window_, {"space"});
    EXPECT_EQ(server_->ShowsEventually(window_, viewer, nullptr), 0);
    // Alt and F10 alone would open the window menu and stall the run: they reach the program
    // (which passes over them) and the next key still scrolls.
    server_->Keys(window_, {"alt", "F10", "Down"});
    EXPECT_EQ(server_->ShowsEventually(window_, scrolled, nullptr), 0);
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_EQ(out_, kCredits);
    EXPECT_EQ(err_, "");
}

// The invitation's own title beside the data, as the zip of qv7pack windows carries it.
TEST_F(WindowsWindowTest, TheInvitationsOwnTitleNamesTheWindow) {
    testsupport::WriteFile(data_ / "qv7_ttl.txt", std::string("Lake Party 2027\r\n"));
    Launch({}, {}, -1, "^Lake Party 2027$");
    EXPECT_EQ(WindowName(), "Lake Party 2027");
    EXPECT_EQ(EndWithEsc(), 0);
}

TEST_F(WindowsWindowTest, TheCloseButtonAndAltF4EndTheRunThroughItsTeardown) {
    for (const bool closeButton : {true, false}) {
        SCOPED_TRACE(closeButton ? "the close button" : "Alt+F4");
        window_.clear();
        Launch();
        if (closeButton)
            server_->Tool({"/usr/bin/python3", "-c", kDeleteWindowScript, window_});
        else
            server_->Keys(window_, {"alt+F4"});
        EXPECT_EQ(Finish(), 0);
        EXPECT_EQ(out_, kCredits);
    }
}

TEST_F(WindowsWindowTest, CtrlF5WritesThePictureAsTheWindowsHeadlessHostDoes) {
    TempDir headless;
    WriteSample(headless);
    const RunResult r = testsupport::Run(
        With(Wine(kHeadlessExe), {"--keys", "60:Space,200:Esc", "--shot", "150:viewer.png"}),
        headless.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump viewer = HeadlessDump("60:Space", 150);
    Launch();
    server_->Keys(window_, {"space"});
    ASSERT_EQ(server_->ShowsEventually(window_, viewer, nullptr), 0);
    server_->Keys(window_, {"ctrl+F5"});
    const fs::path shot = data_ / "qv7inv-001.png";
    const auto deadline = Clock::now() + 10s;
    while (Text(data_ / "err.txt").find("screenshot") == std::string::npos &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(testsupport::ReadFile(shot) == testsupport::ReadFile(headless / "viewer.png"));
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_NE(err_.find("qv7inv: screenshot "), std::string::npos) << err_;
    EXPECT_NE(err_.find("\\qv7inv-001.png\n"), std::string::npos) << err_;
}

// A minimized window holds the clock, drawing nothing: the show's intro, which lasts 12 seconds of
// the PC's time, still shows when the window comes back after 14 seconds minimized (Wine passes
// no keys to a minimized window, so nothing but the clock could move the run on), and then goes
// on to the viewer.
TEST_F(WindowsWindowTest, AMinimizedWindowHoldsTheClockAndTheIntroGoesOnWhenRestored) {
    testsupport::WriteFile(data_ / "qv7_inf.dat", std::string("A short text\r\n\r\n\r\n"));
    const Dump title = HeadlessDump("", 120);
    const Dump viewer = HeadlessDump("60:Space", 200);
    Launch({"--show", "--intro", "12"});
    ASSERT_EQ(FullscreenShowsOneOf({&title}), 0);
    ASSERT_EQ(server_->Tool({"/usr/bin/xdotool", "windowminimize", "--sync", window_}).status, 0);
    // Longer than all of the intro: held or not, this is what tells them apart.
    std::this_thread::sleep_for(14s);
    EXPECT_EQ(Text(data_ / "out.txt"), "") << "a run ended while the window was minimized";
    server_->Tool({"/usr/bin/xdotool", "windowactivate", "--sync", window_});
    EXPECT_EQ(FullscreenShowsOneOf({&title, &viewer}), 0) << "the intro did not wait";
    EXPECT_EQ(FullscreenShowsOneOf({&viewer}, 30s), 0) << "the intro did not go on";
    server_->Keys(window_, {"ctrl+q"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
}

// F11 and Alt+Enter turn borderless fullscreen on (the window covers the screen, the picture at
// twice its size) and off (the window it was). Paused, the held picture is drawn anew at each
// size, and the keys never reach the program (which would end the intro).
TEST_F(WindowsWindowTest, F11AndAltEnterTurnFullscreenOnAndOffRedrawingTheHeldPicture) {
    const Dump title = HeadlessDump("", 120);
    Launch();
    const std::string name = WindowName();
    ASSERT_EQ(server_->ShowsEventually(window_, title, &kAnimationWindow), 0);
    server_->Keys(window_, {"Pause"});
    ASSERT_TRUE(server_->NamedEventually(window_, name + " (paused: Pause goes on)"));
    const Image held = server_->Screenshot(window_);
    ASSERT_LT(held.width, 1280);
    const auto sizedEventually = [&](int width, int height) {
        const auto deadline = Clock::now() + 20s;
        Image shot;
        do {
            shot = server_->Screenshot(window_);
            if (shot.width == width && shot.height == height) return shot;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < deadline);
        return shot;
    };
    for (const char* toggle : {"F11", "alt+Return"}) {
        SCOPED_TRACE(toggle);
        server_->Keys(window_, {toggle});
        ASSERT_EQ(sizedEventually(1280, 1024).width, 1280) << "not fullscreen";
        EXPECT_EQ(FullscreenShowsOneOf({&title}), 0);
        server_->Keys(window_, {toggle});
        const Image back = sizedEventually(held.width, held.height);
        ASSERT_EQ(back.width, held.width) << "not the window it was";
        EXPECT_EQ(server_->ShowsEventually(window_, title, &kAnimationWindow), 0);
    }
    EXPECT_EQ(WindowName(), name + " (paused: Pause goes on)");
    server_->Keys(window_, {"Pause"});
    EXPECT_TRUE(server_->NamedEventually(window_, name));
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_EQ(out_, kCredits);
}

// Ctrl-C in the console ends the run through its teardown, the credits printed, running or
// paused: a hold waits for the window's messages, and Ctrl-C ends that wait too. Wine gives a
// program a console when its standard input is a terminal, and makes SIGINT its Ctrl-C.
TEST_F(WindowsWindowTest, CtrlCEndsTheRunThroughItsTeardownPausedOrNot) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int console = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(console, 0);
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        window_.clear();
        Launch({}, {}, console);
        const std::string name = WindowName();
        if (paused) {
            server_->Keys(window_, {"Pause"});
            ASSERT_TRUE(server_->NamedEventually(window_, name + " (paused: Pause goes on)"));
        }
        program_->Signal(SIGINT);
        EXPECT_EQ(Finish(), 0);
        EXPECT_EQ(out_, kCredits);
    }
    close(console);
    close(terminal);
}

// The command line answers as the Linux window's: the same bytes on stdout and stderr, the same
// status.
TEST_F(WindowsWindowTest, TheCommandLineAnswersAsOnLinux) {
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},  {"--version"},  {"--memory", "0"}, {"--memory"},
        {"--bogus"}, {"one", "two"}, {"no-such-folder"}};
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args[0]);
        const RunResult l = testsupport::Run(With({QV7INV}, args), data_.path(), Environment());
        const RunResult w =
            testsupport::Run(With(Wine(kWindowExe), args), data_.path(), Environment());
        EXPECT_EQ(w.status, l.status);
        EXPECT_EQ(w.out, l.out);
        EXPECT_EQ(w.err, l.err);
    }
}

// Bad input ends as on Linux: no archive (status 0, the folder it looked in named), an archive
// cut short (status 7 and the program's message).
TEST_F(WindowsWindowTest, BadInputEndsAsOnLinux) {
    TempDir empty, cut;
    WriteCut(cut);
    Start({}, empty.path());
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_.rfind("qv7inv: no qv7_inv.dat in ", 0), 0u) << err_;
    EXPECT_NE(err_.find(empty.path().filename().string() + "\n"), std::string::npos) << err_;

    const RunResult l = testsupport::Run({QV7INV}, cut.path(), Environment());
    Start({}, cut.path());
    EXPECT_EQ(Finish(), 7);
    EXPECT_EQ(l.status, 7);
    EXPECT_EQ(out_, l.out);
    EXPECT_NE(out_, "");
}

// Double-clicked, with no console and no standard handles, what the run writes is shown in a
// message box at the end (the folder it looked in, for no archive), which ends the run when it
// is closed; the status is the run's.
TEST_F(WindowsWindowTest, DoubleClickedItShowsItsMessagesInABoxAtTheEnd) {
    TempDir empty;
    program_ = std::make_unique<Process>(
        With(Wine(kDoubleClickExe), {"Z:" + (WindowsBuild() / kWindowExe).string()}), empty.path(),
        Environment(), data_ / "out.txt", data_ / "err.txt");
    std::string box;
    const auto deadline = Clock::now() + 30s;
    while (box.empty() && Clock::now() < deadline) {
        std::istringstream(
            server_->Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^qv7inv$"})
                .out) >>
            box;
        if (box.empty()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(box.empty()) << "no message box";
    EXPECT_FALSE(program_->Wait(500ms)) << "the run ended before its box was closed";
    server_->Keys(box, {"Return"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, "status 0\n");
}

}  // namespace
