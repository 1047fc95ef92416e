// What changed between two 640x480 pictures of palette indices: the rectangle that hosts send
// on (to a window, a canvas, a GIF) instead of the whole picture.
#pragma once

#include <cstdint>

namespace changes {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;  // w and h are 0 when nothing changed
};

// The smallest rectangle holding every pixel of `now` that differs from `before`, looking only
// at the rows that `rows` marks where it is given (the others are known to be alike).
Box ChangedBox(const uint8_t* before, const uint8_t* now, const bool* rows = nullptr);

}  // namespace changes
