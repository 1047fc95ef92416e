// The picture of a fit: the source and the result side by side, the regions where detail gave
// way marked on both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/detail.h"
#include "tools/pictures/picture.h"

namespace qv7pack {

// The bytes of the RGB PNG `path`, twice as wide as `source`: `source` (true colour) on the
// left, and on the right `stored` as the DAC shows it (entry 0 white, as during the
// animation), each box of `gaveWay` outlined in magenta on both halves.
std::vector<uint8_t> FitReportPng(const Picture& source, const Indexed& stored,
                                  const std::vector<Box>& gaveWay, const std::string& path);

}  // namespace qv7pack
