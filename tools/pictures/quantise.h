// Turning true-colour pictures into 256-colour ones with libimagequant. A palette is made once,
// from the picture and any other pictures that will share it, and the picture can then be
// mapped onto it at several levels of dithering.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pictures/picture.h"

struct liq_attr;
struct liq_image;
struct liq_result;

namespace qv7pack {

class Quantiser {
  public:
    // A palette of at most `colours` entries for the true-colour `picture`, counting the colours
    // of `sharers` (pictures that will be mapped onto the same palette) as well. When all their
    // colours fit, the palette is exactly those colours and no dithering is ever needed.
    // `speed` (1, slowest and best, to 10) trades quality for time; 0 is libimagequant's own.
    // The colours `fixed` (0xRRGGBB) are entries of the palette whatever it is made of.
    Quantiser(const Picture& picture, const std::vector<const Picture*>& sharers, int colours,
              int speed = 0, const std::vector<uint32_t>& fixed = {});
    ~Quantiser();
    Quantiser(const Quantiser&) = delete;
    Quantiser& operator=(const Quantiser&) = delete;

    // True when the palette holds every colour exactly.
    bool exact() const { return exact_; }

    // The picture's pixels as indices into the palette, which has at most 256 entries (3 bytes
    // each, 8-bit components), with Floyd-Steinberg dithering of strength `dithering` (0 to 1)
    // when the palette is not exact.
    Indexed Map(float dithering);

  private:
    const Picture& picture_;
    bool exact_ = false;
    std::vector<uint8_t> exactPal8_;  // 768 bytes, the first entries_ of them in use
    size_t entries_ = 0;
    std::vector<uint8_t> exactPixels_;
    liq_attr* attr_ = nullptr;
    liq_image* image_ = nullptr;
    liq_result* result_ = nullptr;
};

}  // namespace qv7pack
