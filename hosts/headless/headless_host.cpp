// The headless host's picture files, recordings and signals.
#include "hosts/headless/headless_host.h"

#include <csignal>

#include "hosts/headless/recorders.h"
#include "shared/files/whole_file.h"

namespace headless {

namespace {

// Written by the handler and read by the run, so it is volatile and of the type a handler may
// store whole; 0 stands for no signal, as signal numbers are positive.
volatile sig_atomic_t endingSignal = 0;

void OnEndingSignal(int number) {
    if (endingSignal) {
        files::RemoveUnfinished();
        // The default action has to be back before raise, or the signal would enter this handler
        // again instead of ending the process.
        signal(number, SIG_DFL);
        raise(number);
    }
    endingSignal = number;
}

}  // namespace

void CatchEndingSignals() {
#ifdef _WIN32
    // Windows has no sigaction and no SIGHUP; its handlers are reset at each signal.
    for (int number : {SIGINT, SIGTERM}) std::signal(number, OnEndingSignal);
#else
    // With sa_flags zero there is no SA_RESETHAND, so the handler stays in place for the second
    // signal.
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
#endif
}

int EndingSignal() {
    return endingSignal;
}

Recordings::Recordings(const Options& options) : options_(options) {
    // Stops at the first recorder that fails; the options are kept by reference and must outlive
    // this object.
    for (const std::string& path : options.records) {
        std::unique_ptr<Recorder> recorder = OpenRecorder(path, options.recordThreads);
        if (!recorder) {
            failed_ = true;
            return;
        }
        recorders_.push_back(std::move(recorder));
    }
}

const char* Recordings::StopReason() {
    if (!endingSignal) return nullptr;
    return endingSignal == SIGINT    ? "interrupted (SIGINT)"
           : endingSignal == SIGTERM ? "terminated (SIGTERM)"
                                     : "hung up (SIGHUP)";
}

void Recordings::Close(const core::ShownPicture& last, uint64_t retraces) {
    // Without a picture shown there is nothing to write, and the recorders are left to Finish.
    if (!shownAny_) return;
    const pc::VisiblePicture picture = last.Picture();
    if (!options_.lastDump.empty() && !WriteDump(options_.lastDump, picture)) failed_ = true;
    if (!options_.lastShot.empty() && !WritePng(options_.lastShot, picture)) failed_ = true;
    for (auto& recorder : recorders_) {
        if (!recorder->Close(retraces)) failed_ = true;
    }
}

bool Recordings::Show(const core::ShownPicture& shown, const core::Change& change, uint64_t n) {
    const pc::VisiblePicture picture = shown.Picture();
    lastRetrace_ = n;
    for (const ScheduledFile& d : options_.dumps) {
        if (d.retrace == n && !WriteDump(d.path, picture)) failed_ = true;
    }
    for (const ScheduledFile& s : options_.shots) {
        if (s.retrace == n && !WritePng(s.path, picture)) failed_ = true;
    }
    shownAny_ = true;
    for (auto& recorder : recorders_) {
        if (recorder->IsOpen()) recorder->Frame(n, picture);
    }
    return change.Any();
}

bool Recordings::Finish() {
    for (auto& recorder : recorders_) {
        // One past the last retrace shown gives that picture its own retrace: after retrace 99 the
        // recorders close at 100. Those that Close has completed already ignore it.
        if (!recorder->Close(lastRetrace_ + 1)) failed_ = true;
    }
    return !failed_;
}

}  // namespace headless
