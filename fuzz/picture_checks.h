// What every picture a qv7pack reader gives must be, checked by the picture fuzz targets: within
// its use's limits, its pixels and palette whole, its indices within the palette; and it can be
// brought to another size. A check that fails aborts.
#pragma once

#include <cstdlib>
#include <string>

#include "tools/pictures/picture.h"
#include "tools/pictures/resize.h"

namespace fuzzchecks {

inline void Require(bool holds) {
    if (!holds) std::abort();
}

inline void CheckPicture(const qv7pack::Picture& p, const qv7pack::PictureUse& use) {
    Require(p.width > 0 && p.height > 0 && p.width <= use.maxSide && p.height <= use.maxSide);
    const size_t pixels = size_t(p.width) * size_t(p.height);
    if (p.indexed) {
        Require(p.pixels.size() == pixels && p.pal8.size() == 768 && p.alpha.size() == 256);
        Require(p.paletteEntries >= 1 && p.paletteEntries <= 256);
        for (uint8_t v : p.pixels) Require(v < p.paletteEntries);
    } else {
        Require(p.rgba.size() == 4 * pixels);
    }
    // Brought to a size smaller than the blocks' (the same steps, a hundredth of the time).
    std::string note;
    const qv7pack::Picture sized = qv7pack::ToSize(p, 64, 48, false, note);
    Require(sized.width == 64 && sized.height == 48);
    Require((p.indexed ? sized.pixels.size() : sized.rgba.size() / 4) == 64 * 48);
}

}  // namespace fuzzchecks
