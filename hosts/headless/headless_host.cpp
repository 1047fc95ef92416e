// The headless host's clock, key script and picture files.
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cstdlib>

#include "hosts/headless/recorders.h"

namespace headless {

HeadlessHost::HeadlessHost(const Options& options)
    : options_(options),
      keys_(options.keys),
      keepShown_(!options.lastDump.empty() || !options.lastShot.empty()) {
    for (const std::string& path : options.records) {
        std::unique_ptr<Recorder> recorder = OpenRecorder(path);
        if (!recorder) std::exit(64);
        recorders_.push_back(std::move(recorder));
    }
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
    const std::optional<uint64_t> retrace = keys_.NextKeyRetrace(m);
    if (!retrace) Stop(m, keyboard::kScriptRanOut);
    m.AdvanceTo(m.RetraceStartTime(*retrace));
}

void HeadlessHost::ModeChanged(pc::Machine& m, bool graphics) {
    if (graphics || !haveShown_) return;
    // Text mode is back: what the screen showed last is the run's last picture.
    if (!options_.lastDump.empty()) WriteDump(options_.lastDump, shown_.Picture());
    if (!options_.lastShot.empty()) WritePng(options_.lastShot, shown_.Picture());
    for (auto& recorder : recorders_) recorder->Close(m.Retraces() + 1);
}

void HeadlessHost::RetraceStarted(pc::Machine& m, uint64_t n) {
    const pc::VisiblePicture picture = m.Picture();
    lastRetrace_ = n;
    for (const ScheduledFile& d : options_.dumps) {
        if (d.retrace == n) WriteDump(d.path, picture);
    }
    for (const ScheduledFile& s : options_.shots) {
        if (s.retrace == n) WritePng(s.path, picture);
    }
    if (keepShown_) shown_.Take(picture);
    haveShown_ = true;
    for (auto& recorder : recorders_) {
        if (recorder->IsOpen()) recorder->Frame(n, picture);
    }
    keys_.TypeDue(m, n);
    if (n >= options_.maxRetraces) Stop(m, "the retrace limit was reached");
}

void HeadlessHost::Finish() {
    for (auto& recorder : recorders_) recorder->Close(lastRetrace_ + 1);
}

}  // namespace headless
