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
    void Finish();  // closes the recordings

  private:
    [[noreturn]] void Stop(pc::Machine& m, const char* why);

    const Options& options_;
    uint64_t now_ = 0;
    keyboard::KeySchedule keys_;
    bool keepShown_;  // the last picture is written when text mode returns
    Shown shown_;
    bool haveShown_ = false;
    uint64_t lastRetrace_ = 0;
    std::vector<std::unique_ptr<Recorder>> recorders_;
};

}  // namespace headless
