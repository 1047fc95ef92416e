// The headless host: a virtual clock that moves only while the program waits, keys from a
// script, and the screen written to files at chosen retraces.
#pragma once

#include <memory>

#include "hosts/headless/options.h"
#include "hosts/headless/picture_files.h"
#include "hosts/keyboard/key_script.h"
#include "machine/machine.h"

namespace headless {

class HeadlessHost : public pc::Host {
  public:
    explicit HeadlessHost(const Options& options);

    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override { now_ = std::max(now_, time); }
    void WaitForKey(pc::Machine& m) override;
    void ModeChanged(pc::Machine& m, bool graphics) override;
    void RetraceStarted(pc::Machine& m, uint64_t n) override;
    bool Ending() override;  // a signal came
    // At process exit: completes the recordings. False when an output of the run could not be
    // written (each told on stderr, none left behind).
    bool Finish();

    static constexpr int kOutputFailedStatus = 73;  // EX_CANTCREAT

  private:
    [[noreturn]] void Stop(pc::Machine& m, const char* why);
    void StopIfInterrupted(pc::Machine& m);

    const Options& options_;
    uint64_t now_ = 0;
    keyboard::KeySchedule keys_;
    bool keepShown_;  // the last picture is written when text mode returns
    Shown shown_;
    bool haveShown_ = false;
    uint64_t lastRetrace_ = 0;
    std::vector<std::unique_ptr<Recorder>> recorders_;
    bool failed_ = false;  // an output could not be written
};

// Ctrl-C, SIGTERM and SIGHUP stop the run at the next retrace, so that its recordings are
// completed; a second one removes every file not yet complete and ends the process at once.
void CatchEndingSignals();
// The signal that stopped the run, or 0.
int EndingSignal();

}  // namespace headless
