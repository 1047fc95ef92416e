// Simplifying a picture until its run-length data fits its block: fewer colours, flat areas
// along the rows (where the PCX data's runs lie), no dithering.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pictures/detail.h"
#include "tools/pictures/picture.h"

namespace qv7pack {

struct Simplified {
    bool fits = false;  // false: even the detail kept with all else in the longest runs is more
    Picture picture;    // true colour, of `colours` colours at most
    int colours = 0;
    uint32_t bytes = 0;       // the shortest run-length data of the picture
    double error = 0;         // how far it shows from the source: levels a channel, on average
    double runLength = 0;     // pixels a run, on average
    Detail detail;            // what was kept exactly
    uint32_t leastBytes = 0;  // unfitting: the data with the detail kept and the runs longest
};

// The picture closest to `source` (any kind) whose shortest run-length data takes at most
// `room` bytes. Its fine detail (FindDetail) is kept first: its colours get entries of their
// own and each of its pixels keeps the entry nearest its colour, so that no run is merged
// across it; the pixels set in `exact` keep their colour exactly. The rest is simplified: each
// row chosen as a whole, the colours of its runs and where they change, weighing the
// difference from the source against the bytes a run costs.
Simplified SimplifyToFit(const Picture& source, uint32_t room,
                         const std::vector<uint8_t>& exact = {});

// The pixels of `source` (any kind) as indices into the `colours` entries of `pal8` (8-bit
// components), each row cut into runs as SimplifyToFit cuts them, so that the shortest
// run-length data takes at most `room` bytes; empty when even that cannot be had.
std::vector<uint8_t> CutIntoRuns(const Picture& source, const std::vector<uint8_t>& pal8,
                                 int colours, uint32_t room);

}  // namespace qv7pack
