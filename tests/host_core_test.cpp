// The host core's contracts on the virtual clock with a recording screen: pacing by the clock
// and the sleeps past still retraces, the hold while paused or hidden, the window's own keys and
// title, the ending from outside, and the copy of what the screen shows. The program runs for
// real on the machine; no display, no sleeps.
#include "hosts/core/host_core.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "format/data_format.h"
#include "hosts/keyboard/pc_keys.h"
#include "recording_screen.h"
#include "support.h"

namespace {

using testsupport::RecordingScreen;

constexpr unsigned kEnter = 40, kEsc = 41, kSpace = 44, kF5 = 62, kF11 = 68, kPause = 72,
                   kDown = 81, kKeypadEnter = 88, kQ = 20;
const int64_t kFrame = core::NsOfDots(pc::kFrameTicks);
const std::string kCredits =
    "Code&Gfx by VRENK/Qmt\n\r"
    "See ya at Thursday 27th of june...\n\r";

core::Settings Paced() {
    core::Settings settings;
    settings.sleepsPast = true;
    return settings;
}

class HostCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::WriteFile(dir_ / qv7::kArchiveName,
                               testsupport::BuildArchive(testsupport::SampleArchive()));
        std::string text;
        for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + "\r\n";
        testsupport::WriteFile(dir_ / qv7::kInfoName, text);
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override { std::filesystem::current_path(home_); }

    core::HostCore& Make(core::Settings settings) {
        settings.folder = "party";
        host_.emplace(clock_, screen_, std::move(settings));
        screen_.core = &*host_;
        return *host_;
    }

    // The program run through the core, its standard output caught.
    int Run(const std::function<int()>& run = {}) {
        std::fflush(stdout);
        const int saved = dup(1);
        const int file = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
        close(file);
        const int status = run ? run() : host_->Run({}).status;
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        const std::vector<uint8_t> bytes = testsupport::ReadFile(dir_ / "out.txt");
        out_.assign(bytes.begin(), bytes.end());
        return status;
    }

    // `action` once, at the first events taken from retrace `n` on.
    std::function<bool()> Once(uint64_t n, std::function<void()> action) {
        auto done = std::make_shared<bool>(false);
        return [this, n, action, done] {
            if (*done || screen_.lastN < n) return false;
            *done = true;
            action();
            return true;
        };
    }
    void Events(std::vector<std::function<bool()>> steps) {
        screen_.events = [steps] {
            for (const auto& step : steps) step();
        };
    }
    void Press(unsigned usage, unsigned modifiers = 0) { host_->KeyDown(usage, modifiers, false); }

    // The retraces shown from retrace `from` on.
    std::vector<RecordingScreen::Shown> From(uint64_t from) const {
        std::vector<RecordingScreen::Shown> s;
        for (const auto& shown : screen_.shown)
            if (shown.n >= from) s.push_back(shown);
        return s;
    }

    testsupport::TempDir dir_;
    std::filesystem::path home_;
    core::VirtualClock clock_;
    RecordingScreen screen_{clock_};
    std::optional<core::HostCore> host_;
    std::string out_;
};

// Each retrace is shown at its time on the clock, a frame after the one before; a present that
// ends late moves the clock's origin on, so that the retraces after it are not rushed through;
// and the first retrace comes a frame after the window appeared, however long that took.
TEST_F(HostCoreTest, EachRetraceIsShownAtItsTimeAndALateWakeMovesTheClockOn) {
    Make({});
    screen_.openTakes = 250'000'000;
    Events({Once(100, [this] { clock_.Pass(10 * kFrame); }), Once(150, [this] { Press(kSpace); }),
            Once(200, [this] { Press(kEsc); })});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(out_, kCredits);
    ASSERT_GT(screen_.shown.size(), 200u);
    EXPECT_EQ(screen_.opens, 1);
    EXPECT_EQ(screen_.closes, 1);
    EXPECT_NEAR(double(screen_.shown[0].at),
                double(screen_.openTakes + int64_t(screen_.shown[0].n) * kFrame), 1e3);
    for (size_t k = 1; k < screen_.shown.size(); ++k) {
        const auto& a = screen_.shown[k - 1];
        const auto& b = screen_.shown[k];
        SCOPED_TRACE(b.n);
        EXPECT_EQ(b.n, a.n + 1) << "every retrace shown";
        // After the late present the next retrace comes a frame after the wait that woke late:
        // the end of the retrace pulse, 64 us into the frame.
        const int64_t late = a.n == 100 ? 10 * kFrame - 64'000 : 0;
        EXPECT_NEAR(double(b.at - a.at), double(kFrame + late), 1e3);
    }
}

// A still picture is slept past: the core wakes only at the retraces at which a change is due
// (at most half a second apart), the ones between run at once with nothing shown, and the
// machine goes through every retrace. News of the window system end such a sleep at once, and
// what it brings is taken then, at the retrace under way.
TEST_F(HostCoreTest, AStillPictureIsSleptPastAndNewsEndTheSleep) {
    Make(Paced());
    const int64_t news = 20 * core::kNsPerSecond + kFrame / 3;
    screen_.newsAt = {news};
    bool downAtNews = false;
    Events({Once(60, [this] { Press(kSpace); }),
            [&] {
                if (clock_.Now() != news || downAtNews) return false;
                downAtNews = true;
                Press(kDown);
                return true;
            },
            [&] {
                if (clock_.Now() < news + core::kNsPerSecond) return false;
                Press(kEsc);
                return true;
            }});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(out_, kCredits);
    EXPECT_TRUE(downAtNews);
    uint64_t longest = 0;
    size_t atNews = 0;
    for (size_t k = 1; k < screen_.shown.size(); ++k) {
        longest = std::max(longest, screen_.shown[k].n - screen_.shown[k - 1].n);
        if (screen_.shown[k].at == news) atNews = k;
    }
    EXPECT_EQ(longest, 30u) << "half a second at the most";
    ASSERT_NE(atNews, 0u) << "a retrace shown at the news";
    const auto& woken = screen_.shown[atNews];
    const int64_t start = screen_.shown.front().at - int64_t(screen_.shown.front().n) * kFrame;
    EXPECT_EQ(woken.n, uint64_t((news - start) / kFrame)) << "the retrace under way";
    EXPECT_TRUE(screen_.shown[atNews + 1].changed || screen_.shown[atNews + 2].changed)
        << "the Down taken at once";
    EXPECT_EQ(screen_.shown[atNews + 1].n, woken.n + 1) << "awake after a key";
    const size_t sleeps = size_t(std::count_if(screen_.awaits.begin(), screen_.awaits.end(),
                                               [](int64_t t) { return t != core::kNoDeadline; }));
    EXPECT_GT(sleeps, 20u);
}

// A screen that cannot wait for news with a deadline is not slept past: it wakes at every
// retrace.
TEST_F(HostCoreTest, AScreenThatCannotWaitForNewsIsWokenAtEveryRetrace) {
    Make(Paced());
    screen_.awaitsNews = false;
    Events({Once(60, [this] { Press(kSpace); }), Once(400, [this] { Press(kEsc); })});
    EXPECT_EQ(Run(), 0);
    for (size_t k = 1; k < screen_.shown.size(); ++k)
        EXPECT_EQ(screen_.shown[k].n, screen_.shown[k - 1].n + 1);
}

// Pause holds the machine's clock and its picture: no present, no timer, the window redrawn as
// it was; the program's keyboard takes nothing meanwhile, Pause's own repeats do nothing, and the
// title says how to go on. The program resumes a frame after the retrace it stopped at.
TEST_F(HostCoreTest, PauseHoldsTheClockAndThePictureUntilPauseComesAgain) {
    Make({});
    const int64_t down = 10 * core::kNsPerSecond, resume = 12 * core::kNsPerSecond;
    screen_.newsAt = {down, resume};
    std::optional<core::HostCore::Typed> whilePaused = core::HostCore::Typed{{}, true};
    Events({Once(100,
                 [this] {
                     Press(kPause);
                     host_->KeyDown(kPause, 0, true);
                 }),
            [&] {
                if (clock_.Now() != down) return false;
                whilePaused = host_->KeyDown(kSpace, 0, false);
                return true;
            },
            [&] {
                if (clock_.Now() != resume) return false;
                Press(kPause);
                return true;
            },
            Once(160, [this] { Press(kSpace); }), Once(200, [this] { Press(kEsc); })});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(out_, kCredits);
    EXPECT_FALSE(whilePaused.has_value()) << "no key reaches the program while paused";
    EXPECT_EQ(screen_.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(screen_.titles,
              (std::vector<std::string>{"qv7inv - party", "qv7inv - party (paused: Pause goes on)",
                                        "qv7inv - party"}));
    EXPECT_EQ(std::count(screen_.awaits.begin(), screen_.awaits.end(), core::kNoDeadline), 2);
    EXPECT_EQ(screen_.redraws, 2);
    const auto after = From(101);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].n, 101u);
    EXPECT_NEAR(double(after[0].at), double(resume + kFrame), 1e3);
}

// A window nobody sees holds the clock too, and is not drawn at all until it shows again, when
// it is drawn as it was; the program goes on a frame later.
TEST_F(HostCoreTest, AWindowNobodySeesHoldsTheClockAndIsNotDrawn) {
    Make({});
    const int64_t shows = 30 * core::kNsPerSecond;
    screen_.newsAt = {shows};
    Events({Once(100, [this] { screen_.hidden = true; }),
            [&] {
                if (clock_.Now() != shows) return false;
                screen_.hidden = false;
                return true;
            },
            Once(160, [this] { Press(kSpace); }), Once(200, [this] { Press(kEsc); })});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(screen_.hiddenChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(screen_.redraws, 1);
    const auto after = From(101);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].n, 101u);
    EXPECT_NEAR(double(after[0].at), double(shows + kFrame), 1e3);
    EXPECT_TRUE(screen_.pauses.empty());
}

// Ending from outside (the window lost, Ctrl-C) types Esc until the program has ended, through
// its own teardown and credits, even from a hold.
TEST_F(HostCoreTest, EndingFromOutsideEndsTheRunThroughItsTeardownEvenPaused) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        screen_ = RecordingScreen(clock_);
        Make({});
        screen_.newsAt = {clock_.Now() + 60 * core::kNsPerSecond};
        Events({Once(50,
                     [this, paused] {
                         if (paused) {
                             Press(kPause);
                         } else {
                             screen_.lost = true;
                         }
                     }),
                [this] {
                    if (!host_->Paused() || screen_.awaits.empty()) return false;
                    screen_.lost = true;
                    return true;
                }});
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(out_, kCredits);
        EXPECT_EQ(screen_.closes, 1);
        EXPECT_FALSE(host_->Paused());
    }
}

// A run ended from outside waits no longer for a data file that has nothing to read yet (a pipe
// nobody writes): the program finds no archive and ends at once.
TEST_F(HostCoreTest, EndingFromOutsideEndsTheWaitForADataFile) {
    std::filesystem::remove(dir_ / qv7::kArchiveName);
    ASSERT_EQ(mkfifo((dir_ / qv7::kArchiveName).c_str(), 0600), 0);
    Make({});
    screen_.lost = true;
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "machine: qv7_inv.dat has nothing to read yet; waiting at most 3 seconds\n");
    EXPECT_EQ(out_, "");
    EXPECT_LT(took, std::chrono::seconds(pc::Machine::kFileWaitSeconds));
}

// The window's own keys act and never reach the program: F11, Alt+Enter (either Enter),
// Pause, Ctrl+F5 a screenshot of what the screen shows, and in a show only, Ctrl+Q; their
// repeats do nothing. Other keys of the PC, repeats included, go to the program.
TEST_F(HostCoreTest, TheWindowsOwnKeysActAndNeverReachTheProgram) {
    using core::HostKey;
    struct Case {
        unsigned usage, modifiers;
        bool showing;
        HostKey key;
    };
    const Case cases[] = {
        {kF11, 0, false, HostKey::kFullscreen},
        {kEnter, keyboard::kAlt, false, HostKey::kFullscreen},
        {kKeypadEnter, keyboard::kAlt, false, HostKey::kFullscreen},
        {kEnter, 0, false, HostKey::kNone},
        {kPause, 0, false, HostKey::kPause},
        {kPause, keyboard::kCtrl, false, HostKey::kPause},
        {kF5, keyboard::kCtrl, false, HostKey::kScreenshot},
        {kF5, 0, false, HostKey::kNone},
        {kQ, keyboard::kCtrl, true, HostKey::kEndShow},
        {kQ, keyboard::kCtrl, false, HostKey::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::HostKeyOf(c.usage, c.modifiers, c.showing), c.key)
            << c.usage << " " << c.modifiers << " " << c.showing;

    Make({});
    std::vector<std::optional<core::HostCore::Typed>> typed;
    auto key = [&](unsigned usage, unsigned modifiers, bool repeat = false) {
        typed.push_back(host_->KeyDown(usage, modifiers, repeat));
    };
    std::vector<uint8_t> shownAtShot;
    Events({Once(30,
                 [&] {
                     key(kF11, 0);
                     key(kF11, 0, true);
                     key(kEnter, keyboard::kAlt);
                     key(kKeypadEnter, keyboard::kAlt);
                     key(kF5, keyboard::kCtrl);
                     key(kF5, keyboard::kCtrl, true);
                     shownAtShot = screen_.lastPixels;
                     key(kQ, keyboard::kCtrl);
                 }),
            Once(60, [&] { key(kDown, 0, true); }), Once(100, [&] { key(kEsc, 0); })});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(screen_.fullscreens, 3);
    ASSERT_EQ(screen_.screenshots.size(), 1u);
    EXPECT_TRUE(screen_.screenshots[0] == shownAtShot);
    ASSERT_EQ(typed.size(), 9u);
    for (size_t k = 0; k < 6; ++k) EXPECT_FALSE(typed[k].has_value()) << k;
    ASSERT_TRUE(typed[6].has_value()) << "Ctrl+Q is the program's outside a show";
    EXPECT_EQ(typed[6]->key.scan, 0x10);
    ASSERT_TRUE(typed[7].has_value()) << "a repeat is the program's";
    EXPECT_EQ(typed[7]->key.scan, 0x50);
    EXPECT_TRUE(typed[7]->typed);
}

// The window's title names the invitation's folder, and while paused, how to go on.
TEST_F(HostCoreTest, TheTitleNamesTheFolder) {
    EXPECT_EQ(core::WindowTitle("", false), "qv7inv");
    EXPECT_EQ(core::WindowTitle("party", false), "qv7inv - party");
    EXPECT_EQ(core::WindowTitle("party", true), "qv7inv - party (paused: Pause goes on)");
    // The invitation's own title (qv7_ttl.txt) in place of the folder's.
    EXPECT_EQ(core::WindowTitle("party", false, "Lake Party 2027"), "Lake Party 2027");
    EXPECT_EQ(core::WindowTitle("party", true, "Lake Party 2027"),
              "Lake Party 2027 (paused: Pause goes on)");
}

// A run still going at the retrace limit, or one whose screen says to stop (a signal), stops
// where it is, with the status of a stopped run and one line on stderr.
TEST_F(HostCoreTest, ARunStopsAtTheRetraceLimitOrWhenTheScreenSaysSo) {
    struct Case {
        const char* name;
        std::string script;
        uint64_t limit;
        const char* stop;
        std::string line;
    };
    const Case cases[] = {
        {"limit", "30:Space", 50, nullptr,
         "qv7inv: run stopped at retrace 50: the retrace limit was reached\n"},
        {"screen", "", UINT64_MAX, "told so", "qv7inv: run stopped at retrace 0: told so\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Stopping : RecordingScreen {
            using RecordingScreen::RecordingScreen;
            const char* why = nullptr;
            const char* StopReason() override { return why; }
        } screen(clock_);
        screen.why = c.stop;
        core::Settings settings;
        settings.script = keyboard::ParseKeyScript(c.script).keys;
        settings.maxRetraces = c.limit;
        core::HostCore host(clock_, screen, settings);
        testing::internal::CaptureStderr();
        const int status = Run([&] { return host.Run({}).status; });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(status, keyboard::kStoppedStatus);
        EXPECT_EQ(out_, "") << "stopped, not ended";
    }
}

// What the screen shows is kept once: a new picture's change is the box of its changed pixels,
// and its colours when the DAC changed; after Forget all of it is new; Black is black throughout.
TEST(ShownPictureTest, TheChangeOfEachPictureIsWhatDiffersFromTheOneShown) {
    std::vector<uint8_t> pixels(pc::kVisibleBytes, 7);
    uint8_t dac[pc::kDacBytes] = {};
    dac[3 * 7] = 63;
    pc::VisiblePicture picture{pc::kVisibleWidth, pc::kVisibleHeight, pixels.data(), dac, 1};
    core::ShownPicture shown;
    core::Change c = shown.Take(picture);
    EXPECT_TRUE(c.colours);
    EXPECT_EQ(c.box.w, pc::kVisibleWidth);
    EXPECT_EQ(shown.Rgb()[3 * 7], 255);
    c = shown.Take(picture);
    EXPECT_FALSE(c.Any());
    pixels[100 * pc::kVisibleWidth + 20] = 9;
    pixels[120 * pc::kVisibleWidth + 30] = 9;
    c = shown.Take(picture);
    EXPECT_FALSE(c.colours);
    EXPECT_EQ(c.box.x, 20);
    EXPECT_EQ(c.box.y, 100);
    EXPECT_EQ(c.box.w, 11);
    EXPECT_EQ(c.box.h, 21);
    EXPECT_EQ(shown.Picture().pixels[120 * pc::kVisibleWidth + 30], 9);
    dac[0] = 1;  // written, and counted
    picture.dacChanges = 2;
    c = shown.Take(picture);
    EXPECT_TRUE(c.colours);
    EXPECT_FALSE(c.box.w > 0);
    shown.Forget();
    EXPECT_EQ(shown.Take(picture).box.h, pc::kVisibleHeight);
    c = shown.Black();
    EXPECT_TRUE(c.colours);
    EXPECT_EQ(shown.Picture().pixels[120 * pc::kVisibleWidth + 30], 0);
    EXPECT_EQ(shown.Rgb()[3 * 7], 0);
    c = shown.Take(picture);
    EXPECT_TRUE(c.colours) << "the DAC compared again after black, whatever its count";
}

}  // namespace
