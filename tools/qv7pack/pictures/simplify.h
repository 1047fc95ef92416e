// Simplifying a picture until its run-length data fits its block: fewer colours, flat areas
// along the rows (where the PCX data's runs lie), no dithering.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/qv7pack/pictures/picture.h"

namespace qv7pack {

struct Simplified {
    Picture picture;  // true colour, of `colours` colours at most
    int colours = 0;
    uint32_t bytes = 0;    // the shortest run-length data of the picture
    double error = 0;      // how far it shows from the source: levels a channel, on average
    double runLength = 0;  // pixels a run, on average
};

// The picture closest to `source` (any kind) whose shortest run-length data takes at most
// `room` bytes. Each row is chosen as a whole: the colours of its runs and where they change,
// weighing the difference from the source against the bytes a run costs.
Simplified SimplifyToFit(const Picture& source, uint32_t room);

// The pixels of `source` (any kind) as indices into the `colours` entries of `pal8` (8-bit
// components), each row cut into runs as SimplifyToFit cuts them, so that the shortest
// run-length data takes at most `room` bytes; empty when even that cannot be had.
std::vector<uint8_t> CutIntoRuns(const Picture& source, const std::vector<uint8_t>& pal8,
                                 int colours, uint32_t room);

}  // namespace qv7pack
