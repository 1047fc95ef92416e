// The headless host's screen: what the machine shows written to files at chosen retraces (dumps,
// screenshots, the last picture) and to recordings, on the host core's virtual clock with keys
// from a script; and the signals that stop a run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/core/screen.h"
#include "hosts/headless/options.h"
#include "hosts/headless/picture_files.h"

namespace headless {

class Recordings : public core::Screen {
  public:
    // Opens the recordings; Failed() says whether one could not be.
    explicit Recordings(const Options& options);

    // The files are there from the first retrace to the end of the run: no window to open.
    bool IsOpen() const override { return true; }
    void Open(const pc::VisiblePicture&) override {}
    // Text mode is back: what the screen showed last is the run's last picture.
    void Close(const core::ShownPicture& last, uint64_t retraces) override;
    bool Show(const core::ShownPicture& shown, const core::Change& change, uint64_t n) override;
    const char* StopReason() override;  // a signal came

    // At the end of the run: completes the recordings. False when an output of the run could
    // not be written (each told on stderr, none left behind).
    bool Finish();
    bool Failed() const { return failed_; }

    static constexpr int kOutputFailedStatus = 73;  // EX_CANTCREAT

  private:
    const Options& options_;
    bool shownAny_ = false;  // a retrace was shown: there is a last picture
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
