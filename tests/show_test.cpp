// The show on the virtual clock: the runs one after another on fresh machines, the keys its
// schedule types and when, how it goes on after a person's keys, and the runs that end it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "hosts/core/host_core.h"
#include "hosts/keyboard/key_script.h"
#include "hosts/keyboard/pc_keys.h"
#include "hosts/show/show_schedule.h"
#include "recording_screen.h"
#include "src/program.h"
#include "support.h"

using testsupport::TempDir;

namespace {

constexpr uint8_t kSpace = 0x39, kDown = 0x50, kUp = 0x48, kEsc = 0x01;
constexpr show::ShowTimes kTimes = {2, 0.5};  // 120 and 30 retraces
constexpr uint64_t kIntro = 120, kStep = 30, kHold = 300;

struct Typed {
    int run;
    uint64_t retrace;
    uint8_t scan;
};

// The show through the host core on the virtual clock, with a person's keys (a key script) in
// the first run typed as the window's events bring them; the show's keys as the screen is told
// of them.
class ShowScreen : public testsupport::RecordingScreen {
  public:
    ShowScreen(core::VirtualClock& clock, const std::string& person)
        : RecordingScreen(clock), person_(keyboard::ParseKeyScript(person).keys) {}
    void TakeEvents() override {
        if (runs != 1) return;
        while (next_ < person_.size() && person_[next_].retrace <= lastN)
            core->Type(person_[next_++].key);
    }
    void ShowTyped(const pc::Keystroke& key) override { typed.push_back({runs, lastN, key.scan}); }

    core::HostCore* core = nullptr;
    int runs = 1;
    std::vector<Typed> typed;

  private:
    std::vector<keyboard::ScheduledKey> person_;
    size_t next_ = 0;
};

// A show of `runs` runs (or fewer, if one ends it) in `dir`, its output caught.
struct Show {
    int status = -1;
    int asked = 0;              // how often the show asked whether to go on
    int opens = 0, closes = 0;  // of the show's window
    int blacks = 0;             // black pictures shown between runs
    std::string out;
    std::vector<Typed> typed;
};
Show RunShowIn(const TempDir& dir, int runs, const std::string& person = "") {
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::fflush(stdout);
    const int saved = dup(1);
    const int file = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 1);
    close(file);
    core::VirtualClock clock;
    ShowScreen screen(clock, person);
    core::HostCore host(clock, screen, {});
    screen.core = &host;
    Show show;
    show.status = host.RunShow(kTimes, {}, [&] {
        ++screen.runs;
        return ++show.asked < runs;
    });
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    const std::vector<uint8_t> out = testsupport::ReadFile(dir / "out.txt");
    show.out.assign(out.begin(), out.end());
    std::filesystem::current_path(home);
    show.typed = screen.typed;
    show.opens = screen.opens;
    show.closes = screen.closes;
    show.blacks = screen.blacks;
    return show;
}

const std::string kCredits =
    "Code&Gfx by VRENK/Qmt\n\r"
    "See ya at Thursday 27th of june...\n\r";
constexpr int kLines = 60;

// The Downs that move a text of kLines lines, as the viewer's bound allows.
int Moves() {
    const int64_t size = int64_t(kLines) * qv7::kTextBytesPerReturn;
    return int((size - qv7::kScrollForwardBound + qv7::kScrollStep - 1) / qv7::kScrollStep);
}

class ShowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::WriteFile(dir_ / qv7::kArchiveName,
                               testsupport::BuildArchive(testsupport::SampleArchive()));
        std::string text;
        for (int i = 0; i < kLines; ++i) text += "Line " + std::to_string(i) + "\r\n";
        testsupport::WriteFile(dir_ / qv7::kInfoName, text);
    }

    static std::vector<Typed> OfRun(const std::vector<Typed>& typed, int run) {
        std::vector<Typed> keys;
        for (const Typed& t : typed)
            if (t.run == run) keys.push_back(t);
        return keys;
    }
    static int Count(const std::vector<Typed>& keys, uint8_t scan) {
        return int(std::count_if(keys.begin(), keys.end(),
                                 [&](const Typed& t) { return t.scan == scan; }));
    }

    TempDir dir_;
};

// With nobody at the keyboard: Space at the intro's end, a Down every step until one changes
// nothing, the end held, Esc; the next run on a fresh machine the same, retrace for retrace.
TEST_F(ShowTest, NobodyAtTheKeyboardEveryRunTheSame) {
    const Show show = RunShowIn(dir_, 2);
    EXPECT_EQ(show.status, 0);
    EXPECT_EQ(show.asked, 2);
    EXPECT_EQ(show.out, kCredits + kCredits);
    EXPECT_EQ(show.opens, 1) << "one window for the runs";
    EXPECT_EQ(show.closes, 0);
    EXPECT_EQ(show.blacks, 2) << "black at each run's end";
    const std::vector<Typed> first = OfRun(show.typed, 1), second = OfRun(show.typed, 2);
    ASSERT_EQ(first.size(), size_t(Moves()) + 3);
    EXPECT_EQ(first.front().scan, kSpace);
    EXPECT_EQ(first.front().retrace, kIntro);
    EXPECT_EQ(Count(first, kDown), Moves() + 1) << "one Down more than move the text";
    for (size_t k = 2; k + 1 < first.size(); ++k)
        EXPECT_EQ(first[k].retrace - first[k - 1].retrace, kStep);
    EXPECT_EQ(first.back().scan, kEsc);
    const uint64_t held = first.back().retrace - first[first.size() - 2].retrace;
    EXPECT_GE(held, kHold);
    EXPECT_LE(held, kHold + 5) << "the end held from the step that changed nothing";
    ASSERT_EQ(second.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(second[k].retrace, first[k].retrace);
        EXPECT_EQ(second[k].scan, first[k].scan);
    }
}

// The organiser's farewell, in place of the credits: once a run, as a run of its own prints it.
TEST_F(ShowTest, TheFarewellOnceARun) {
    testsupport::WriteFile(dir_ / qv7::kFarewellName, std::string("Thanks for watching\r\n"));
    const std::string alone = testsupport::RunHeadless(dir_, {"--keys", "60:Space,200:Esc"}).out;
    ASSERT_NE(alone, kCredits);
    EXPECT_EQ(RunShowIn(dir_, 2).out, alone + alone);
}

// A person's keys reach the program, and the schedule goes on from where the program is.
TEST_F(ShowTest, APersonsKeysAndTheScheduleGoingOnFromThere) {
    struct Case {
        const char* name;
        std::string person;
        int spaces, downs, escs;  // the schedule's in the first run
    };
    const uint64_t up = 400;  // in the viewer, after some of the schedule's Downs
    const Case cases[] = {
        {"Space in the intro", "40:Space", 0, Moves() + 1, 1},
        {"Up in the viewer: one more Down", std::to_string(up) + ":Up", 1, Moves() + 2, 1},
        {"Up at the end, in the hold: two more", "800:Up", 1, Moves() + 3, 1},
        {"Esc in the viewer ends the run", "400:Esc", 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Show show = RunShowIn(dir_, 2, c.person);
        EXPECT_EQ(show.status, 0);
        EXPECT_EQ(show.out, kCredits + kCredits);
        const std::vector<Typed> first = OfRun(show.typed, 1);
        EXPECT_EQ(Count(first, kSpace), c.spaces);
        if (c.downs >= 0) {
            EXPECT_EQ(Count(first, kDown), c.downs);
        }
        EXPECT_EQ(Count(first, kEsc), c.escs);
        EXPECT_EQ(Count(first, kUp), 0);
        EXPECT_EQ(OfRun(show.typed, 2).size(), size_t(Moves()) + 3) << "the next run as ever";
    }
}

// A run that ends with an error ends the show with its status; one with nothing to show (no
// archive) ends it too, where every run would end at once.
TEST_F(ShowTest, AnErrorOrNoArchiveEndsTheShowAfterOneRun) {
    std::vector<uint8_t> archive = testsupport::BuildArchive(testsupport::SampleArchive());
    archive.resize(archive.size() / 2);
    testsupport::WriteFile(dir_ / qv7::kArchiveName, archive);
    const Show damaged = RunShowIn(dir_, 100);
    EXPECT_EQ(damaged.status, qv7::kStatusDamagedArchive);
    EXPECT_EQ(damaged.asked, 0);
    EXPECT_EQ(damaged.out, testsupport::RunHeadless(dir_, {}).out);

    std::filesystem::remove(dir_ / qv7::kArchiveName);
    const Show none = RunShowIn(dir_, 100);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.asked, 0);
    EXPECT_EQ(none.out, "");
}

// Ctrl+Q, the show's own key, ends it after the run's own teardown: the run's credits once, and
// no run after it.
TEST_F(ShowTest, CtrlQEndsTheShowAfterTheRunsTeardown) {
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    testing::internal::CaptureStdout();
    core::VirtualClock clock;
    testsupport::RecordingScreen screen(clock);
    core::HostCore host(clock, screen, {});
    constexpr unsigned kQ = 20;
    bool pressed = false;
    screen.events = [&] {
        if (pressed || screen.lastN < 300) return;
        pressed = true;
        EXPECT_FALSE(host.KeyDown(kQ, keyboard::kCtrl, false).has_value());
    };
    int asked = 0;
    const int status = host.RunShow(kTimes, {}, [&] { return ++asked < 100; });
    const std::string out = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(home);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, kCredits);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(screen.opens, 1);
}

}  // namespace
