// End-to-end runs of qv7inv against a real X server (Xvfb, started here on a free display) and
// Wayland: the window at the mode set, its picture against the headless host's dumps of the same
// scene, keys typed with xdotool, closing the window, Ctrl-C and the display going away, and a
// run with no display at all. The pacing, the hold, the window's own keys and the show are the
// host core's, tested on its virtual clock (host_core_test.cpp, show_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "format/data_format.h"
#include "support.h"
#include "x_display.h"

namespace {

using namespace xtest;

const std::string kCredits =
    "Code&Gfx by VRENK/Qmt\n\r"
    "See ya at Thursday 27th of june...\n\r";

// An info text of 60 lines, enough to scroll.
std::string InfoText() {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "Line " + std::to_string(i) + " of the party's info text\r\n";
    return text;
}

std::string AsanOptionsWithoutLeakCheck() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing =
            testsupport::MissingTools({"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xwd"});
        if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
        testsupport::WriteFile(data_ / "qv7_inv.dat",
                               testsupport::BuildArchive(testsupport::SampleArchive()));
        testsupport::WriteFile(data_ / "qv7_inf.dat", InfoText());
    }

    void StartServer(const std::string& screen = "1280x1024") {
        server_ = std::make_unique<XServer>(screen);
        ASSERT_TRUE(server_->Ready()) << "Xvfb did not start";
    }

    // Starts qv7inv with `args` in `cwd` (the data folder when none is given) and waits for its
    // window to appear. Under AddressSanitizer its leak check is off: what it finds at the end
    // of a window run is libdbus's and the X libraries', loaded by SDL.
    void Launch(const std::vector<std::string>& args = {}, const fs::path& cwd = {},
                const char* binary = QV7INV, const char* name = "^qv7inv - ") {
        window_.clear();
        const std::string asanOptions = AsanOptionsWithoutLeakCheck();
        std::vector<std::string> argv = {binary};
        argv.insert(argv.end(), args.begin(), args.end());
        program_ = std::make_unique<Process>(
            argv, cwd.empty() ? data_.path() : cwd,
            EnvironmentWith({"DISPLAY=" + server_->display(), asanOptions}), data_ / "out.txt",
            data_ / "err.txt");
        const auto deadline = Clock::now() + 20s;
        while (window_.empty() && Clock::now() < deadline) {
            // The title names the invitation's folder.
            const RunResult r =
                server_->Tool({"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid",
                               std::to_string(program_->pid()), "--name", name});
            std::istringstream(r.out) >> window_;
            if (window_.empty()) std::this_thread::sleep_for(20ms);
        }
        ASSERT_FALSE(window_.empty()) << "no window appeared; the X server's windows:\n"
                                      << server_->Tool({"/usr/bin/xwininfo", "-root", "-tree"}).out
                                      << "stderr: " << Text(data_ / "err.txt");
    }

    // Launches qv7inv-trace, whose events TraceSoFar reads.
    void LaunchTraced() { Launch({}, {}, QV7INV_TRACE); }

    // The run's standard error so far: qv7inv-trace's events without their times ("key 80 1"),
    // and apart from them the lines the host writes itself.
    struct TraceLines {
        std::vector<std::string> events;
        std::vector<int64_t> times;  // of each event, CLOCK_MONOTONIC nanoseconds
        std::string other;
        // The events that are `event` or begin with it and a space ("key 80" for "key 80 1").
        size_t Count(const std::string& event) const {
            return size_t(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
                return e.rfind(event, 0) == 0 &&
                       (e.size() == event.size() || e[event.size()] == ' ');
            }));
        }
    };
    TraceLines TraceSoFar() const {
        TraceLines trace;
        std::istringstream in(Text(data_ / "err.txt"));
        for (std::string line; std::getline(in, line);) {
            const size_t space = line.find(' ');
            const bool timed = space != std::string::npos && space > 0 &&
                               line.find_first_not_of("0123456789") == space;
            if (timed) {
                trace.events.push_back(line.substr(space + 1));
                trace.times.push_back(std::stoll(line.substr(0, space)));
            } else {
                trace.other += line + "\n";
            }
        }
        return trace;
    }
    // Waits up to `limit` for the trace to hold what `done` looks for; the trace then.
    template <typename Done>
    TraceLines TracedEventually(Done done, std::chrono::seconds limit = 20s) const {
        const auto deadline = Clock::now() + limit;
        TraceLines trace = TraceSoFar();
        while (!done(trace) && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            trace = TraceSoFar();
        }
        return trace;
    }

    // Weston as a window of the test's X server (it gives the compositor a keyboard and a
    // pointer), and the traced host on it, once it has presented a picture. Weston's X window
    // is given the keyboard before the host's window opens: a focus change of weston's window
    // just after weston has given the host's window the keyboard can leave it with none.
    void LaunchOnWeston(const TempDir& runtime, std::unique_ptr<Process>& weston,
                        std::unique_ptr<Process>& program, std::string& compositor) {
        fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        const std::string runtimeDir = "XDG_RUNTIME_DIR=" + runtime.path().string();
        weston = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/weston", "--backend=x11-backend.so", "--use-pixman",
                                     "--no-config", "--socket=qv7-wayland", "--idle-time=0"},
            "/", EnvironmentWith({"DISPLAY=" + server_->display(), runtimeDir}),
            runtime / "weston.out", runtime / "weston.err");
        const auto deadline = Clock::now() + 20s;
        while (!fs::exists(runtime / "qv7-wayland") && Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(fs::exists(runtime / "qv7-wayland")) << Text(runtime / "weston.err");
        std::istringstream(
            server_->Tool({"/usr/bin/xdotool", "search", "--class", "weston"}).out) >>
            compositor;
        ASSERT_FALSE(compositor.empty()) << "weston's window not found";
        server_->Tool({"/usr/bin/xdotool", "windowfocus", "--sync", compositor});
        program = std::make_unique<Process>(
            std::vector<std::string>{QV7INV_TRACE}, data_.path(),
            EnvironmentWith({runtimeDir, "WAYLAND_DISPLAY=qv7-wayland", "SDL_VIDEODRIVER=wayland",
                             AsanOptionsWithoutLeakCheck()}),
            data_ / "out.txt", data_ / "err.txt");
        auto presented = [&] {
            return fs::exists(data_ / "err.txt") &&
                   Text(data_ / "err.txt").find(" present ") != std::string::npos;
        };
        while (!presented() && Clock::now() < deadline + 20s && !program->Wait(20ms)) {
        }
        ASSERT_TRUE(presented()) << "nothing was presented; the host's status " << program->status()
                                 << ", its output:\n"
                                 << Text(data_ / "err.txt");
    }

    std::string WindowName() const { return server_->WindowName(window_); }
    bool NamedEventually(const std::string& name) const {
        return server_->NamedEventually(window_, name);
    }

    Rect ClientArea() const {
        const RunResult r =
            server_->Tool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window_});
        Rect area = {0, 0, 0, 0};
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("WIDTH=", 0) == 0) area.w = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) area.h = std::stoi(line.substr(7));
        }
        return area;
    }

    Image Screenshot() const { return server_->Screenshot(window_); }

    // The headless host's pictures at the retraces `at` (ascending) after the keys `keys`.
    std::vector<Dump> HeadlessDumps(const std::string& keys, const std::vector<int>& at) const {
        return xtest::HeadlessDumps({testsupport::HeadlessPath()}, data_.path(), keys, at);
    }
    Dump HeadlessDump(const std::string& keys, int at) const {
        return HeadlessDumps(keys, {at})[0];
    }

    int ShowsEventually(const Dump& dump, const Rect* masked) const {
        return server_->ShowsEventually(window_, dump, masked);
    }

    void Keys(const std::vector<std::string>& keys) const { server_->Keys(window_, keys); }

    // Presses Esc every quarter of a second until the run ends (the intro drops the keys that
    // wait when it ends, so one press may not be enough to end the viewer too); its status.
    int EndWithEsc() {
        const auto deadline = Clock::now() + 20s;
        while (!program_->Wait(250ms) && Clock::now() < deadline) Keys({"Escape"});
        return Finish();
    }

    // Waits for the run to end; its status.
    int Finish() {
        if (!program_->Wait(30s)) return -1;
        out_ = Text(data_ / "out.txt");
        err_ = Text(data_ / "err.txt");
        return program_->status();
    }

    bool WindowGone() const {
        return server_
            ->Tool({"/usr/bin/xdotool", "search", "--pid", std::to_string(program_->pid())})
            .out.empty();
    }

    // The headless host's screenshots of the retraces `at` after the keys `keys`, as files.
    std::vector<std::vector<uint8_t>> HeadlessShots(const std::string& keys,
                                                    const std::vector<int>& at) const {
        const std::string escs =
            std::to_string(at.back() + 1) + ":Esc," + std::to_string(at.back() + 30) + ":Esc";
        std::vector<std::string> args = {testsupport::HeadlessPath(), "--keys",
                                         keys.empty() ? escs : keys + "," + escs};
        for (int n : at) {
            args.push_back("--shot");
            args.push_back(std::to_string(n) + ":shot" + std::to_string(n) + ".png");
        }
        const RunResult r = testsupport::Run(args, data_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::vector<uint8_t>> shots;
        for (int n : at) {
            const fs::path file = data_ / ("shot" + std::to_string(n) + ".png");
            shots.push_back(testsupport::ReadFile(file));
            fs::remove(file);
        }
        return shots;
    }

    TempDir data_;
    std::unique_ptr<XServer> server_;
    std::unique_ptr<Process> program_;
    std::string window_;
    std::string out_, err_;
};

TEST_F(WindowTest, OpensAtTheLargestIntegerScaleThatFitsTheDesktop) {
    struct Case {
        const char* screen;
        int width, height;
    };
    const Case cases[] = {{"800x600", 640, 480},
                          {"1280x1024", 1280, 960},
                          {"1900x1440", 1280, 960},
                          {"2000x1500", 1920, 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        StartServer(c.screen);
        window_.clear();
        Launch();
        const Rect area = ClientArea();
        EXPECT_EQ(area.w, c.width);
        EXPECT_EQ(area.h, c.height);
        EXPECT_EQ(EndWithEsc(), 0);
        EXPECT_EQ(out_, kCredits);
    }
}

TEST_F(WindowTest, ShowsTheTitlePictureAsTheHeadlessHostDoes) {
    const Dump title = HeadlessDump("", 120);
    StartServer();
    Launch();
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_EQ(out_, kCredits);
}

TEST_F(WindowTest, AKeyEndsTheIntroScrollKeysMoveTheTextAndEscEnds) {
    const Dump viewer = HeadlessDump("60:Space", 200);
    const Dump scrolled = HeadlessDump("60:Space,200:Down,210:Down,220:PgDn,230:Up", 300);
    ASSERT_NE(viewer.bytes, scrolled.bytes);
    StartServer();
    Launch();
    Keys({"space"});
    EXPECT_EQ(ShowsEventually(viewer, nullptr), 0);
    Keys({"Down", "Down", "Page_Down", "Up"});
    EXPECT_EQ(ShowsEventually(scrolled, nullptr), 0);
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
    EXPECT_EQ(err_, "");
    EXPECT_TRUE(WindowGone());
}

TEST_F(WindowTest, ResizedTheWindowKeepsTheAspectWithBlackBordersAndSharpPixels) {
    const Dump viewer = HeadlessDump("60:Space", 200);
    StartServer();
    Launch();
    Keys({"space"});
    ASSERT_EQ(ShowsEventually(viewer, nullptr), 0);
    struct Case {
        int width, height;
        Rect picture;
    };
    const Case cases[] = {{1000, 500, {167, 0, 666, 500}}, {700, 900, {0, 187, 700, 525}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        server_->Tool({"/usr/bin/xdotool", "windowsize", "--sync", window_, std::to_string(c.width),
                       std::to_string(c.height)});
        int bad = -1;
        for (int tries = 0; tries < 100 && bad != 0; ++tries) {
            std::this_thread::sleep_for(50ms);
            const Image shot = Screenshot();
            if (shot.width == c.width && shot.height == c.height)
                bad = Mismatches(shot, viewer, c.picture, nullptr);
        }
        EXPECT_EQ(bad, 0);
    }
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
}

TEST_F(WindowTest, F11AndAltEnterToggleFullscreenWithoutReachingTheProgram) {
    const Dump title = HeadlessDump("", 120);
    if (const std::string missing = testsupport::MissingTools(kWindowManagerTools);
        !missing.empty())
        GTEST_SKIP() << "fullscreen needs a window manager, not installed: " << missing;
    StartServer("1600x1024");
    ASSERT_TRUE(server_->StartWindowManager()) << "openbox did not start";
    Launch();
    ASSERT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    Keys({"F11"});
    int bad = -1;
    for (int tries = 0; tries < 100 && bad != 0; ++tries) {
        std::this_thread::sleep_for(50ms);
        const Image shot = Screenshot();
        if (shot.width == 1600 && shot.height == 1024)
            bad = Mismatches(shot, title, {117, 0, 1365, 1024}, &kAnimationWindow);
    }
    EXPECT_EQ(bad, 0) << "the fullscreen picture, 4:3 between black borders";
    Keys({"alt+Return"});
    for (int tries = 0; tries < 100 && ClientArea().w != 1280; ++tries)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ClientArea().w, 1280);
    EXPECT_EQ(ClientArea().h, 960);
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0) << "still the intro";
    EXPECT_EQ(EndWithEsc(), 0);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunThroughItsTeardown) {
    struct Case {
        const char* how;
        bool needsWindowManager;
    };
    const Case cases[] = {
        {"xdotool windowclose", false}, {"WM_DELETE_WINDOW", false}, {"wmctrl -c", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.needsWindowManager) {
            const std::string missing = testsupport::MissingTools(kWindowManagerTools);
            if (!missing.empty()) {
                std::cout << "skipped " << c.how << ", not installed: " << missing << "\n";
                continue;
            }
        }
        StartServer();
        if (c.needsWindowManager) {
            ASSERT_TRUE(server_->StartWindowManager()) << "openbox did not start";
        }
        window_.clear();
        Launch();
        const std::string how = c.how;
        if (how == "xdotool windowclose") {
            server_->Tool({"/usr/bin/xdotool", "windowclose", window_});
        } else if (how == "WM_DELETE_WINDOW") {
            server_->Tool({"/usr/bin/python3", "-c", kDeleteWindowScript, window_});
        } else {
            server_->Tool({"/usr/bin/wmctrl", "-i", "-c", window_});
        }
        EXPECT_EQ(Finish(), 0);
        EXPECT_EQ(out_, kCredits);
        EXPECT_EQ(err_, "");
    }
}

// The X server killed under the window, at several moments of a run: the host ends at once with
// one line and its own status (no spin in SDL, no crash, no pretended text-mode ending).
TEST_F(WindowTest, TheWindowEndsWhenItsXServerGoes) {
    const char* const moments[] = {"intro", "viewer", "paused", "intro", "viewer", "paused"};
    for (int i = 0; i < 6; ++i) {
        const std::string moment = moments[i];
        SCOPED_TRACE(moment);
        StartServer();
        Launch();
        const std::string name = WindowName();
        if (moment == "viewer") Keys({"space"});
        if (moment == "paused") {
            Keys({"Pause"});
            ASSERT_TRUE(NamedEventually(name + " (paused: Pause goes on)"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 150 * i));
        const auto killed = Clock::now();
        server_->Kill();
        ASSERT_TRUE(program_->Wait(10s)) << "still running after its X server went";
        std::cout
            << moment << ": ended "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count()
            << " ms after the X server was killed\n";
        EXPECT_EQ(Finish(), 74);
        EXPECT_EQ(err_, "qv7inv: the display went away\n");
        EXPECT_EQ(out_, "");
    }
}

// The invitation's own title beside the data (as qv7pack windows writes it) names the window.
TEST_F(WindowTest, TheInvitationsOwnTitleNamesTheWindow) {
    testsupport::WriteFile(data_ / "Qv7_Ttl.Txt", std::string("Lake Party 2027\r\n"));
    StartServer();
    Launch({}, {}, QV7INV, "^Lake Party 2027$");
    EXPECT_EQ(WindowName(), "Lake Party 2027");
    Keys({"Escape"});
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
}

TEST_F(WindowTest, AFolderArgumentShowsThatFoldersInvitationWhateverTheCaseOfItsNames) {
    const Dump title = HeadlessDump("", 120);
    const Dump viewer = HeadlessDump("60:Space", 200);
    const fs::path party = data_ / "Party96";
    fs::create_directory(party);
    fs::rename(data_ / "qv7_inv.dat", party / "QV7_INV.DAT");
    fs::rename(data_ / "qv7_inf.dat", party / "Qv7_Inf.Dat");
    TempDir elsewhere;
    StartServer();
    Launch({party.string()}, elsewhere.path());
    EXPECT_EQ(WindowName(), "qv7inv - Party96");
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    Keys({"space"});
    EXPECT_EQ(ShowsEventually(viewer, nullptr), 0) << "the info text was found";
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
    EXPECT_EQ(err_, "");
}

TEST_F(WindowTest, AFolderNamedLikeTheArchiveIsNoArchiveAndTheRunSaysWhereItLooked) {
    TempDir empty;
    fs::create_directory(empty / "qv7_inv.dat");
    StartServer();
    Process program(
        {QV7INV}, empty.path(),
        EnvironmentWith({"DISPLAY=" + server_->display(), AsanOptionsWithoutLeakCheck()}),
        data_ / "out.txt", data_ / "err.txt");
    ASSERT_TRUE(program.Wait(30s));
    EXPECT_EQ(program.status(), 0);
    EXPECT_EQ(Text(data_ / "out.txt"), "");
    EXPECT_EQ(Text(data_ / "err.txt"),
              "qv7inv: no qv7_inv.dat in " + fs::canonical(empty.path()).string() + "\n");
}

// The PC's memory is the host's to choose: a text whose bitmap a 2 MB PC cannot hold ends the
// viewer with its own message, while the same run on the default 64 MB shows it.
TEST_F(WindowTest, MemoryOptionSetsThePcsExtendedMemory) {
    testsupport::WriteFile(data_ / "qv7_inf.dat", std::string(145, '\r'));
    StartServer();
    Launch({"--memory", "2"});
    Keys({"space"});
    EXPECT_EQ(Finish(), 5);
    EXPECT_EQ(out_, "ERROR : Not enough memory (3)...\n\r");
    Launch();
    Keys({"space"});
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
}

// An iconified window holds the clock as Pause does: two screenshots a second apart while it is
// hidden (Ctrl+F5, sent to the window itself) show the same frame of the headless host's
// animation, no retrace comes until it shows again, and then the intro goes on.
TEST_F(WindowTest, AnIconifiedWindowHoldsTheClockAndTheIntroGoesOnWhenItShows) {
    const std::string missing = testsupport::MissingTools(kWindowManagerTools);
    if (!missing.empty())
        GTEST_SKIP() << "iconifying needs a window manager, not installed: " << missing;
    const Dump title = HeadlessDump("", 120);
    std::vector<int> at;  // every retrace of a whole loop of the animation
    for (int n = 121; n <= 150; ++n) at.push_back(n);
    const std::vector<std::vector<uint8_t>> shots = HeadlessShots("", at);
    StartServer("1600x1200");  // a 2x window with its frame
    ASSERT_TRUE(server_->StartWindowManager()) << "openbox did not start";
    LaunchTraced();
    ASSERT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    server_->Tool({"/usr/bin/xdotool", "windowminimize", "--sync", window_});
    ASSERT_EQ(
        TracedEventually([](const TraceLines& t) { return t.Count("hidden") > 0; }).Count("hidden"),
        1u);

    const fs::path folder = fs::canonical(data_.path());
    std::vector<std::vector<uint8_t>> held;
    for (const char* name : {"qv7inv-001.png", "qv7inv-002.png"}) {
        if (!held.empty()) std::this_thread::sleep_for(1s);
        server_->Tool({"/usr/bin/xdotool", "key", "--window", window_, "ctrl+F5"});
        const std::string line = "qv7inv: screenshot " + (folder / name).string() + "\n";
        EXPECT_NE(TracedEventually([&](const TraceLines& t) {
                      return t.other.find(line) != std::string::npos;
                  }).other.find(line),
                  std::string::npos);
        held.push_back(testsupport::ReadFile(folder / name));
    }
    EXPECT_EQ(held[0], held[1]) << "the picture moved while nobody saw the window";
    EXPECT_NE(std::find(shots.begin(), shots.end(), held[0]), shots.end())
        << "the screenshot is none of the headless host's screenshots of the animation";

    server_->Tool({"/usr/bin/xdotool", "windowactivate", "--sync", window_});
    const std::vector<std::string> events =
        TracedEventually([](const TraceLines& t) {
            const auto shown = std::find(t.events.begin(), t.events.end(), "shown 0 0");
            return std::find_if(shown, t.events.end(), [](const std::string& e) {
                       return e.rfind("retrace ", 0) == 0;
                   }) != t.events.end();
        }).events;
    const auto hidden = std::find(events.begin(), events.end(), "hidden 0 0");
    const auto shown = std::find(hidden, events.end(), "shown 0 0");
    ASSERT_NE(shown, events.end());
    const auto isRetrace = [](const std::string& e) { return e.rfind("retrace ", 0) == 0; };
    EXPECT_EQ(std::find_if(hidden, shown, isRetrace), shown) << "a retrace while hidden";
    // The retrace after the hold is the one after the last before it: the clock stood still.
    const auto before = std::find_if(std::make_reverse_iterator(hidden), events.rend(), isRetrace);
    const auto after = std::find_if(shown, events.end(), isRetrace);
    ASSERT_NE(before, events.rend());
    ASSERT_NE(after, events.end());
    const auto number = [](const std::string& e) { return std::stoull(e.substr(8)); };
    EXPECT_EQ(number(*after), number(*before) + 1);
    const Image still = Screenshot();
    bool moved = false;
    for (int tries = 0; tries < 100 && !moved; ++tries) {
        std::this_thread::sleep_for(50ms);
        moved = Screenshot().rgb != still.rgb;
    }
    EXPECT_TRUE(moved) << "the animation did not go on";
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0) << "still the intro";
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_EQ(out_, kCredits);
}

TEST_F(WindowTest, CtrlCEndsTheRunThroughItsTeardown) {
    StartServer();
    Launch();
    program_->Signal(SIGINT);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
}

TEST_F(WindowTest, ASecondCtrlCEndsTheProcessAtOnceWithStatus130) {
    StartServer();
    Launch();
    program_->Signal(SIGINT);
    while (program_->Pending(SIGINT)) std::this_thread::sleep_for(1ms);
    program_->Signal(SIGINT);
    EXPECT_EQ(Finish(), 130);
    EXPECT_EQ(out_, "");
}

// Under Wayland, in weston. Debian's SDL (2.26) crashes in SDL_Init on a compositor without a
// seat, as headless weston is, so weston runs as a window of the test's X server, which gives it
// a keyboard and a pointer. Paused, the host blocks on the compositor's connection, and Ctrl-C
// still ends that wait.
TEST_F(WindowTest, OpensUnderWaylandAndEndsOnCtrlCThroughItsTeardownPausedOrNot) {
    if (const std::string missing = testsupport::MissingTools({"/usr/bin/weston"});
        !missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
    StartServer();
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        TempDir runtime;
        std::unique_ptr<Process> weston, program;
        std::string compositor;
        ASSERT_NO_FATAL_FAILURE(LaunchOnWeston(runtime, weston, program, compositor));
        if (paused) {
            // Typed into weston's window, the key goes on to the host's, the only one, once weston
            // has given it the keyboard.
            const auto isPaused = [](const TraceLines& t) { return t.Count("paused") > 0; };
            for (int tries = 0; tries < 10 && !isPaused(TraceSoFar()); ++tries) {
                server_->Keys(compositor, {"Pause"});
                TracedEventually(isPaused, 2s);
            }
            ASSERT_EQ(TraceSoFar().Count("paused"), 1u);
        }
        program->Signal(SIGINT);
        ASSERT_TRUE(program->Wait(30s));
        EXPECT_EQ(program->status(), 0);
        EXPECT_EQ(Text(data_ / "out.txt"), kCredits);
        weston->Signal(SIGTERM);
        weston->Wait(10s);
    }
}

// The compositor killed under the window: as with an X server, the run ends at once, one line.
TEST_F(WindowTest, TheWindowEndsWhenItsWaylandCompositorGoes) {
    if (const std::string missing = testsupport::MissingTools({"/usr/bin/weston"});
        !missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
    StartServer();
    TempDir runtime;
    std::unique_ptr<Process> weston, program;
    std::string compositor;
    ASSERT_NO_FATAL_FAILURE(LaunchOnWeston(runtime, weston, program, compositor));
    weston->Signal(SIGKILL);
    ASSERT_TRUE(program->Wait(10s)) << "still running after its compositor went";
    EXPECT_EQ(program->status(), 74);
    EXPECT_EQ(Text(data_ / "out.txt"), "");
    const std::string err = Text(data_ / "err.txt");
    EXPECT_NE(err.find("qv7inv: the display went away\n"), std::string::npos) << err;
}

TEST_F(WindowTest, TheCommandLineTakesOneFolderAndHelp) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outStart, err;
    };
    const Case cases[] = {
        {{"--help"},
         0,
         "Usage: qv7inv [--memory MB] [--show [--intro SECONDS] [--step SECONDS]] [FOLDER]\n",
         ""},
        {{"--memory", "0"}, 64, "", "qv7inv: --memory wants megabytes from 1 to 4095, not '0'\n"},
        {{"--show", "--step", "0"},
         64,
         "",
         "qv7inv: --step wants seconds above 0, up to 3600, not '0'\n"},
        {{"--show", "--intro", "1e3"},
         64,
         "",
         "qv7inv: --intro wants seconds from 0 to 3600, not '1e3'\n"},
        {{"--intro", "2"}, 64, "", "qv7inv: --intro and --step time a show: they go with --show\n"},
        {{"--fast"}, 64, "", "qv7inv: no option --fast (qv7inv --help says what it takes)\n"},
        {{"a", "b"},
         64,
         "",
         "qv7inv: one folder only, not also b (qv7inv --help says what it takes)\n"},
        {{"no such folder"},
         66,
         "",
         "qv7inv: cannot enter the folder no such folder: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> argv = {QV7INV};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = testsupport::Run(argv, data_.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(WindowTest, WithoutAnyDisplayItSaysSoInOneLine) {
    TempDir runtime;  // no Wayland socket in it
    Process program({QV7INV}, data_.path(),
                    EnvironmentWith({"XDG_RUNTIME_DIR=" + runtime.path().string()}),
                    data_ / "out.txt", data_ / "err.txt");
    ASSERT_TRUE(program.Wait(30s));
    EXPECT_EQ(program.status(), 69);
    EXPECT_EQ(Text(data_ / "out.txt"), "");
    EXPECT_EQ(Text(data_ / "err.txt"),
              "qv7inv: no display to open a window on (neither X11 nor Wayland answered)\n");
}

}  // namespace

// The times of the trace's `event` lines ("show 57" for "NS show 57 0"), in seconds.
std::vector<double> EventTimes(const std::string& trace, const std::string& event) {
    std::vector<double> times;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos &&
            line.compare(space + 1, event.size() + 1, event + " ") == 0)
            times.push_back(double(std::stoull(line.substr(0, space))) / 1e9);
    }
    return times;
}
