// The animation: a twisting neon tunnel around a pulsing atom, ten steps to a seamless loop.
#pragma once

#include "tools/demo/canvas.h"

namespace demo {

// Frame k (0..10) of 320x200 pixels in the title's palette; frame k + 10 equals frame k, so
// the ten frames the program shows loop.
Canvas DrawFrame(int k);

}  // namespace demo
