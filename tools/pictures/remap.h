// Mapping pictures onto a palette that is already fixed (the title's, for the frames).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

// The pixels of `picture` as indices into the 256 entries of `pal8` (8-bit components): each
// colour goes to the nearest entry, the lowest index on a tie. A true-colour picture is dithered
// (Floyd-Steinberg); an indexed one maps each of its palette entries to one entry, undithered.
std::vector<uint8_t> MapOntoPalette(const Picture& picture, const uint8_t* pal8);

}  // namespace qv7pack
