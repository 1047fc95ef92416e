// A lettering layer over the title: a picture of the title's size whose opaque pixels are kept
// exactly, as the DAC shows them; its partly transparent pixels are blended over the title.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

// The most colours the lettering's opaque pixels may have (its soft edges between fill and
// outline take dozens): the title's palette of 256 entries also holds the picture's colours.
constexpr size_t kMostLetteringColours = 192;

struct Lettering {
    std::vector<uint8_t> exact;     // per pixel of the title: 1 under an opaque pixel
    std::vector<uint32_t> colours;  // their colours as the DAC shows them (0xRRGGBB), sorted
    size_t pixels = 0;              // opaque
};

// Draws `lettering` (any kind, with its transparency, of the title's size) over `title`, which
// becomes true colour: an opaque pixel takes the lettering's colour as the DAC shows it, a
// partly transparent one is blended. More colours than kMostLetteringColours are refused,
// naming those past them.
Lettering DrawLettering(Picture& title, const Picture& lettering);

// The pixels of `stored` under the lettering set to the entries of their own colours in its
// palette (which holds them: they were fixed when it was made).
void KeepLettering(Indexed& stored, const Picture& title, const Lettering& lettering);

}  // namespace qv7pack
