// The scan of an archive picture's run-length data.
#include "pcx_scan.h"

#include <algorithm>

namespace qv7pack {

// Steps through the run-length codes without storing pixels, counting those made and the runs of
// two unusual kinds, until the picture is full or the data ends.
PcxScan ScanPcxData(const uint8_t* file, uint32_t length) {
    PcxScan scan;
    const uint32_t dataEnd = length - 769;
    uint32_t in = 128;
    while (scan.pixels < kPicturePixels && in < dataEnd) {
        const uint8_t code = file[in++];
        if (code < 0xC0) {
            ++scan.pixels;
            continue;
        }
        // The code itself has been passed by now, so `end` lies behind it although it made no
        // pixels.
        if (in >= dataEnd) break;
        ++in;
        const uint32_t count = code & 0x3F;
        if (count == 0) ++scan.zeroRuns;
        // A run of 20 starting at column 630 would reach 650, so it counts as crossing; one of 10
        // ends exactly at 640 and does not.
        if (count > 0 && scan.pixels % 640 + count > 640) ++scan.crossingRuns;
        // The last run may be longer than the room left, so it is cut to keep the total within the
        // picture.
        scan.pixels += std::min(count, kPicturePixels - scan.pixels);
    }
    scan.end = in;
    return scan;
}

}  // namespace qv7pack
