// The headless host's clock, key script and picture files.
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hosts/headless/video_recorder.h"

namespace headless {

HeadlessHost::HeadlessHost(const Options& options)
    : options_(options),
      keys_(options.keys),
      keepShown_(!options.lastDump.empty() || !options.lastShot.empty()) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const ScheduledKey& a, const ScheduledKey& b) {
        return a.retrace < b.retrace;
    });
    for (const std::string& path : options.records) {
        std::unique_ptr<Recorder> recorder;
        if (VideoRecorder::Handles(path))
            recorder = std::make_unique<VideoRecorder>();
        else
            recorder = std::make_unique<GifRecorder>();
        if (!recorder->Open(path)) std::exit(64);
        recorders_.push_back(std::move(recorder));
    }
}

void HeadlessHost::Stop(pc::Machine& m, const char* why) {
    std::fprintf(stderr, "qv7inv-headless: run stopped at retrace %llu: %s\n",
                 (unsigned long long)m.Retraces(), why);
    m.Log("host: run stopped: %s", why);
    std::fflush(stdout);
    std::exit(kStoppedStatus);
}

// The program waits for a key and the buffer is empty: time jumps to the next scripted key.
void HeadlessHost::WaitForKey(pc::Machine& m) {
    if (!m.Graphics() || nextKey_ == keys_.size())
        Stop(m, "the program waits for a key and the key script has none left");
    const uint64_t retrace = std::max(keys_[nextKey_].retrace, m.Retraces() + 1);
    m.AdvanceTo(m.RetraceStartTime(retrace));
}

void HeadlessHost::ModeChanged(pc::Machine& m, bool graphics) {
    if (graphics || !haveShown_) return;
    // Text mode is back: what the screen showed last is the run's last picture.
    if (!options_.lastDump.empty())
        WriteDump(options_.lastDump, shown_.pixels.data(), shown_.dac.data());
    if (!options_.lastShot.empty())
        WritePng(options_.lastShot, shown_.pixels.data(), shown_.dac.data());
    for (auto& recorder : recorders_) recorder->Close(m.Retraces() + 1);
}

void HeadlessHost::RetraceStarted(pc::Machine& m, uint64_t n) {
    const uint8_t* pixels = m.Visible();
    const uint8_t* dac = m.Dac();
    lastRetrace_ = n;
    for (const ScheduledFile& d : options_.dumps) {
        if (d.retrace == n) WriteDump(d.path, pixels, dac);
    }
    for (const ScheduledFile& s : options_.shots) {
        if (s.retrace == n) WritePng(s.path, pixels, dac);
    }
    if (keepShown_) {
        std::memcpy(shown_.pixels.data(), pixels, kPictureBytes);
        std::memcpy(shown_.dac.data(), dac, kDacBytes);
    }
    haveShown_ = true;
    for (auto& recorder : recorders_) {
        if (recorder->IsOpen()) recorder->Frame(n, pixels, dac);
    }
    while (nextKey_ < keys_.size() && keys_[nextKey_].retrace <= n) {
        const pc::Keystroke k = keys_[nextKey_++].key;
        if (!m.TypeKey(k)) m.Log("host: keyboard buffer full, key %02Xh dropped", k.scan);
    }
    if (n >= options_.maxRetraces) Stop(m, "the retrace limit was reached");
}

void HeadlessHost::Finish() {
    for (auto& recorder : recorders_) recorder->Close(lastRetrace_ + 1);
}

}  // namespace headless
