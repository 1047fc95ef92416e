// Fine detail of a picture: the pixels of strong local contrast (lettering, outlines, thin
// lines, logos) that a simplified picture keeps, and where such detail had to give way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

// A rectangle of the picture, its edges included.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};
std::string DescribeBox(const Box& box);  // "x 12-80, y 300-340"

struct Detail {
    std::vector<uint8_t> mask;  // per pixel: 1 where detail is kept
    size_t pixels = 0;          // kept
    int contrast = 0;           // the least contrast kept: levels of lightness across 3x3 pixels
    uint32_t bytes = 0;         // the run-length data the detail takes with all else flat
    std::vector<Box> gaveWay;   // where detail of less contrast than that was let go
};

// The least contrast that counts as detail, and the most that may be let go to make room.
constexpr int kDetailContrast = 128;
constexpr int kMostContrastLetGo = 192;

// The detail of the true-colour `picture`: every pixel whose 3x3 neighbourhood spans at least
// kDetailContrast levels of lightness, and every pixel set in `exact` (which is always kept).
// Where that detail alone would take more than `budget` bytes of run-length data, the least
// contrast kept is raised by steps up to kMostContrastLetGo, and what was let go is told in
// boxes.
Detail FindDetail(const Picture& picture, const std::vector<uint8_t>& exact, uint32_t budget);

// The run-length data `mask`'s pixels of `picture` take, in colours of 2 bits a channel, when
// every other pixel continues the run before it: what keeping them costs at the least.
uint32_t DetailBytes(const Picture& picture, const std::vector<uint8_t>& mask);

}  // namespace qv7pack
