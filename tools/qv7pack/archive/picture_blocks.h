// An archive's picture blocks as the program's decoder takes them: the picture it shows, where
// the run-length data ends, and what in it other readers may take otherwise.
#pragma once

#include <cstdint>

#include "tools/pictures/picture.h"

namespace qv7pack {

struct PcxScan {
    uint32_t pixels = 0;        // made before the data ran out, at most 307,200
    uint32_t end = 0;           // offset just behind the code that made the last pixel
    uint32_t zeroRuns = 0;      // runs of count 0 (C0h)
    uint32_t crossingRuns = 0;  // runs that go on past the end of a scan line
};

// Decodes the picture file of `length` bytes (at least 897) with the program's decoder and
// counts the runs among the codes it took.
PcxScan ScanPcxData(const uint8_t* file, uint32_t length);

// The picture file of `length` bytes (at least 897) as the program shows it: its 307,200 pixels
// as the program's decoder makes them (colour 0 where the data runs out), and its palette as
// the file stores it, 8-bit components.
Indexed DecodePictureBlock(const uint8_t* file, uint32_t length);

}  // namespace qv7pack
