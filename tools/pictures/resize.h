// Bringing a picture to the size its block must have: scaled (keeping its proportions and
// cutting what lies outside evenly from both sides) or cropped to its middle.
#pragma once

#include <string>

#include "tools/pictures/picture.h"

namespace qv7pack {

// `picture` at `width` x `height`. Scaled, a true-colour picture is resampled (each pixel the
// average of the area it covers; bilinear when it grows) and an indexed one takes the nearest
// pixel, keeping its palette; `crop` cuts the middle out unscaled instead, and refuses a picture
// smaller than the size. `note` tells what was done, empty when the size was already right.
Picture ToSize(const Picture& picture, int width, int height, bool crop, std::string& note);

}  // namespace qv7pack
