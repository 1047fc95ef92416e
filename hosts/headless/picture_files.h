// Writing what the screen showed: raw dumps, PNG screenshots and an animated GIF of the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace headless {

constexpr uint32_t kPictureBytes = 640 * 480;
constexpr uint32_t kDacBytes = 768;

// One picture as the screen showed it: palette indices and the DAC's 6-bit components.
struct Shown {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kPictureBytes);
    std::vector<uint8_t> dac = std::vector<uint8_t>(kDacBytes);
};

// The 307,200 pixels, then the 768 DAC bytes. False (with a line on stderr) on failure.
bool WriteDump(const std::string& path, const uint8_t* pixels, const uint8_t* dac);
// The picture through the DAC, 8-bit RGB.
bool WritePng(const std::string& path, const uint8_t* pixels, const uint8_t* dac);

// A recording of the run: it is given the screen at every retrace start.
class Recorder {
  public:
    virtual ~Recorder() = default;
    // False (with a line on stderr) when the file cannot be made.
    virtual bool Open(const std::string& path) = 0;
    // The screen at a retrace start; `retrace` counts from the mode set.
    virtual void Frame(uint64_t retrace, const uint8_t* pixels, const uint8_t* dac) = 0;
    // Completes the file; the last picture lasts until `retrace`. Later calls do nothing.
    virtual void Close(uint64_t retrace) = 0;
    virtual bool IsOpen() const = 0;
};

// An animated GIF: one image per change of the screen, each shown until the next change.
class GifRecorder : public Recorder {
  public:
    bool Open(const std::string& path) override;
    void Frame(uint64_t retrace, const uint8_t* pixels, const uint8_t* dac) override;
    void Close(uint64_t retrace) override;
    bool IsOpen() const override { return file_ != nullptr; }

  private:
    void WritePending(uint64_t untilRetrace);

    void* file_ = nullptr;  // GifFileType
    std::string path_;
    Shown pending_;   // the image not yet written: its delay is known only at the next change
    Shown previous_;  // what the viewer shows before the pending image is drawn
    uint64_t pendingSince_ = 0;
    bool havePending_ = false, havePrevious_ = false;
    double delayDebt_ = 0;  // centiseconds lost to rounding so far
};

}  // namespace headless
