// The animation: a twisting neon tunnel around a pulsing atom, ten steps to a seamless loop.
#pragma once

#include "canvas.h"

const int kFrameCount = 11;  // frames 0..9 loop; frame 10 is stored but never shown
const int kLoopLength = 10;

// Frame k (0..10) of 320x200 pixels in the title's palette; frame k + 10 equals frame k.
Canvas DrawFrame(int k);
