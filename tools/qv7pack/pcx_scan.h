// Walking the run-length data of an archive picture as the program's decoder does, to tell
// where it ends and what in it other readers may take otherwise.
#pragma once

#include <cstdint>

namespace qv7pack {

constexpr uint32_t kPicturePixels = 640 * 480;

struct PcxScan {
    uint32_t pixels = 0;        // made before the data ran out, at most 307,200
    uint32_t end = 0;           // offset just behind the code that made the last pixel
    uint32_t zeroRuns = 0;      // runs of count 0 (C0h)
    uint32_t crossingRuns = 0;  // runs that go on past the end of a scan line
};

// The data from byte 128 up to the marker at `length` - 769 (`length` at least 897), until
// 307,200 pixels are made. A code that would begin at the marker, or a run whose value would
// be the marker, ends it early.
PcxScan ScanPcxData(const uint8_t* file, uint32_t length);

}  // namespace qv7pack
