// The headless host's clock, key script and picture files.
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "hosts/headless/recorders.h"
#include "shared/files/whole_file.h"

namespace headless {

namespace {

// Runs the program without a display: scheduled dumps and shots, recordings and scripted keys hang
// on the retraces the machine reports. RetraceStarted does the work of one retrace, while
// WaitForKey moves time on when the program waits for a key. Both poll endingSignal, which the
// handler sets, and leave through Stop and std::exit. ModeChanged writes the last picture and
// closes the recorders when text mode returns; Finish closes them at exit. Failed writes do not
// stop the run: they set failed_, which Finish reports.
volatile sig_atomic_t endingSignal = 0;

// The first signal only stores its number, since little else may be done inside a handler. A
// second one finds it set, removes the unfinished files and raises itself again under the default
// action, so the process ends by that signal.
void OnEndingSignal(int number) {
    if (endingSignal) {
        files::RemoveUnfinished();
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
    // The zeroed flags leave out SA_RESETHAND, so the handler stays installed for the second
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

// options is kept by reference and must outlive the host. A recording that cannot be opened ends
// the process here, before the program starts.
HeadlessHost::HeadlessHost(const Options& options)
    : options_(options),
      keys_(options.keys),
      keepShown_(!options.lastDump.empty() || !options.lastShot.empty()) {
    for (const std::string& path : options.records) {
        std::unique_ptr<Recorder> recorder = OpenRecorder(path, options.recordThreads);
        if (!recorder) std::exit(kOutputFailedStatus);
        recorders_.push_back(std::move(recorder));
    }
}

void HeadlessHost::StopIfInterrupted(pc::Machine& m) {
    if (endingSignal)
        Stop(m, endingSignal == SIGINT    ? "interrupted (SIGINT)"
                : endingSignal == SIGTERM ? "terminated (SIGTERM)"
                                          : "hung up (SIGHUP)");
}

void HeadlessHost::Stop(pc::Machine& m, const char* why) {
    std::fprintf(stderr, "qv7inv-headless: run stopped at retrace %llu: %s\n",
                 (unsigned long long)m.Retraces(), why);
    m.Log("host: run stopped: %s", why);
    std::fflush(stdout);
    std::exit(keyboard::kStoppedStatus);
}

// The program waits for a key and the buffer is empty: time jumps to the next scripted key.
void HeadlessHost::WaitForKey(pc::Machine& m) {
    StopIfInterrupted(m);
    // Stop does not return, so retrace holds a value when it is read below.
    const std::optional<uint64_t> retrace = keys_.NextKeyRetrace(m);
    if (!retrace) Stop(m, keyboard::kScriptRanOut);
    m.AdvanceTo(m.RetraceStartTime(*retrace));
}

void HeadlessHost::ModeChanged(pc::Machine& m, bool graphics) {
    if (graphics || !haveShown_) return;
    // Text mode is back: what the screen showed last is the run's last picture.
    if (!options_.lastDump.empty() && !WriteDump(options_.lastDump, shown_.Picture()))
        failed_ = true;
    if (!options_.lastShot.empty() && !WritePng(options_.lastShot, shown_.Picture()))
        failed_ = true;
    for (auto& recorder : recorders_) {
        // The end passed is the retrace after the current one, as in Finish.
        if (!recorder->Close(m.Retraces() + 1)) failed_ = true;
    }
}

// The order matters: files and recorders get this retrace's picture before a signal or the limit
// can stop the run, so a dump scheduled for the last retrace is still written.
void HeadlessHost::RetraceStarted(pc::Machine& m, uint64_t n) {
    const pc::VisiblePicture picture = m.Picture();
    lastRetrace_ = n;
    for (const ScheduledFile& d : options_.dumps) {
        if (d.retrace == n && !WriteDump(d.path, picture)) failed_ = true;
    }
    for (const ScheduledFile& s : options_.shots) {
        if (s.retrace == n && !WritePng(s.path, picture)) failed_ = true;
    }
    // The copy is made only for --last-dump or --last-shot, but haveShown_ is set regardless
    // because ModeChanged also closes the recorders by it.
    if (keepShown_) shown_.Take(picture);
    haveShown_ = true;
    for (auto& recorder : recorders_) {
        if (recorder->IsOpen()) recorder->Frame(n, picture);
    }
    keys_.TypeDue(m, n);
    StopIfInterrupted(m);
    if (n >= options_.maxRetraces) Stop(m, "the retrace limit was reached");
}

bool HeadlessHost::Ending() {
    return endingSignal != 0;
}

bool HeadlessHost::Finish() {
    for (auto& recorder : recorders_) {
        if (!recorder->Close(lastRetrace_ + 1)) failed_ = true;
    }
    return !failed_;
}

}  // namespace headless
