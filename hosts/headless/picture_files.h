// Writing what the screen showed: raw dumps, PNG screenshots, and recordings of the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/vga.h"

namespace headless {

// A copy of a picture the screen showed, kept after the screen moved on.
struct Shown {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> dac;

    void Take(const pc::VisiblePicture& picture);
    bool Same(const pc::VisiblePicture& picture) const;  // the same pixels through the same DAC
    pc::VisiblePicture Picture() const { return {width, height, pixels.data(), dac.data(), 0}; }
};

// "qv7inv-headless: PATH: WHAT" on standard error; false.
bool Complain(const std::string& path, const std::string& what);

// Each file is written whole or not at all: beside its name, renamed into place when complete.
// The pixels (307,200 of them), then the DAC's bytes (768). False (with a line on stderr) on
// failure.
bool WriteDump(const std::string& path, const pc::VisiblePicture& picture);
// The picture through the DAC, 8-bit RGB.
bool WritePng(const std::string& path, const pc::VisiblePicture& picture);

// A recording of the run: it is given the screen at every retrace start.
class Recorder {
  public:
    virtual ~Recorder() = default;
    // False (with a line on stderr) when the file cannot be made.
    virtual bool Open(const std::string& path) = 0;
    // The screen at a retrace start; `retrace` counts from the mode set.
    virtual void Frame(uint64_t retrace, const pc::VisiblePicture& picture) = 0;
    // Completes the file and puts it in place; the last picture lasts until `retrace`. False
    // (with a line on stderr, and no file left) when it could not be written. Later calls do
    // nothing.
    virtual bool Close(uint64_t retrace) = 0;
    virtual bool IsOpen() const = 0;
};

}  // namespace headless
