// The loop every host runs, inside the machine's calls while the program waits for the retrace
// or a key: a retrace of the machine, then present, then wait or hold. It paces the machine's
// clock by the host's Clock (sleeping until each retrace edge instead of spinning, or past the
// retraces at which the picture is not expected to change: hosts/pacing), shows the picture on
// the host's Screen from the one copy of what it shows, and holds the clock (no timer, nothing
// drawn) while paused or while nobody sees the window. The window's own keys and title, the
// show's schedule, the key script of a virtual clock and the ending from outside (Esc typed until
// the program has ended) plug in here once. One thread: no locks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/core/clock.h"
#include "hosts/core/host_keys.h"
#include "hosts/core/run.h"
#include "hosts/core/screen.h"
#include "hosts/core/shown_picture.h"
#include "hosts/keyboard/key_script.h"
#include "hosts/pacing/retrace_sleeps.h"
#include "hosts/show/show_schedule.h"
#include "machine/machine.h"

namespace core {

struct Settings {
    const char* host = "qv7inv";  // names the host in the lines it writes on stderr
    // Sleep past the retraces at which no change is expected (a host paced by a real clock).
    bool sleepsPast = false;
    // Keys of a script at their retraces (a virtual clock): a wait for a key jumps to the next,
    // and the run stops once none is left.
    std::optional<std::vector<keyboard::ScheduledKey>> script;
    uint64_t maxRetraces = UINT64_MAX;  // a run still going at this retrace stops
    std::string folder;                 // the invitation's folder, as the title names it
    std::string partyTitle;             // the invitation's own title, in place of the folder's
    // The show's times, for a host that runs one run of a show at a time (the page starts the
    // next); RunShow runs them all.
    std::optional<show::ShowTimes> show;
    // The clock starts at the mode set, when the window appears: the first retrace comes a frame
    // after that. (The page's canvas is there from the start: its clock runs from then, and the
    // title shows as soon as its retrace is due.)
    bool clockFromModeSet = true;
    // In a show the window stays open and black between runs (else the show's screen is the
    // program's own at each run, as the page's).
    bool showKeepsScreen = true;
};

class HostCore : public pc::Host {
  public:
    HostCore(Clock& clock, Screen& screen, Settings settings);

    // Runs the program once on a machine of `config` (core::RunProgram) with this host, DOS's
    // files the current directory's or those of `drive`.
    RunEnd Run(pc::MachineConfig config, RunWatch* watch = nullptr);
    RunEnd Run(pc::MachineConfig config, pc::Drive& drive, RunWatch* watch = nullptr);
    // Runs the show: the program again and again, each run on a fresh machine with the same
    // files, as long as runs end normally, the folder has the archive, nothing ended it and
    // `goOn` (when given) says so after each. The status of the last run.
    int RunShow(const show::ShowTimes& times, const pc::MachineConfig& config,
                const std::function<bool()>& goOn = {});

    // A physical key of USB HID usage `usage` went down with `modifiers` (keyboard::Modifier):
    // the window's own keys act and never reach the program; any other key of the PC goes to
    // the BIOS buffer (a full one drops it), repeats included; while paused, nothing does.
    // The keystroke given to the program and whether the buffer took it; none when the key was
    // the host's or is none of the PC's.
    struct Typed {
        pc::Keystroke key;
        bool typed;
    };
    std::optional<Typed> KeyDown(unsigned usage, unsigned modifiers, bool repeat);
    // A keystroke from outside the window's keys (the page): typed at once, or during a sleep
    // past retraces kept for the retrace due when the host wakes. True when it came during
    // such a sleep, which is then to end.
    bool Type(pc::Keystroke key);

    // The run ends at once with `status` (the screen cannot go on), where it is.
    [[noreturn]] void EndRun(int status);
    // The run is to end (the window closed, Ctrl+Q in a show): Esc until it has.
    void EndFromOutside() { ending_ = true; }
    bool Showing() const { return schedule_.has_value(); }
    bool Paused() const { return paused_; }
    void SetPaused(bool paused);
    std::string Title() const {
        return WindowTitle(settings_.folder, paused_, settings_.partyTitle);
    }
    const ShownPicture& Shown() const { return shown_; }

    // pc::Host.
    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override;
    void WaitForKey(pc::Machine& m) override;
    void ModeChanged(pc::Machine& m, bool graphics) override;
    void RetraceStarted(pc::Machine& m, uint64_t n) override;
    bool Ending() override;

  private:
    // Keeps the machine of the run going on, for the keys that come between its calls.
    struct Bound final : RunWatch {
        Bound(HostCore& core, RunWatch* outer) : core(core), outer(outer) {}
        void Started(pc::Machine& m) override;
        void Ended(pc::Machine& m) override;
        HostCore& core;
        RunWatch* outer;
    };
    // The parts of the loop that never wait are functions of their own (noinline), so that the
    // page's program instruments for its yields only the parts that do.
    [[gnu::noinline]] bool Present(pc::Machine& m, uint64_t n);
    [[gnu::noinline]] void AfterRetrace(pc::Machine& m, uint64_t n, bool past, bool changed);
    void TakeEvents(pc::Machine& m);
    void Hold(pc::Machine& m);
    void SleepPast(uint64_t wake);
    [[gnu::noinline]] void StopIfAsked(pc::Machine& m);
    [[noreturn]] void Stop(pc::Machine& m, const char* why);

    Clock& clock_;
    Screen& screen_;
    Settings settings_;
    pc::Machine* machine_ = nullptr;  // the machine of the run going on
    int64_t origin_;                  // the clock's time at the machine's time 0
    uint64_t now_ = 0;                // the machine's time, in dots
    ShownPicture shown_;
    pacing::RetraceSleeps sleeps_;
    bool sleepsPast_;      // false once the screen could not wait for news with a deadline
    bool asleep_ = false;  // sleeping past retraces
    std::vector<pc::Keystroke> keysAsleep_;  // came during that sleep, for the retrace then due
    std::optional<keyboard::KeySchedule> script_;
    std::optional<show::ShowSchedule> schedule_;
    bool ending_ = false;
    bool paused_ = false;  // Pause: the machine's clock and picture stand still
};

}  // namespace core
