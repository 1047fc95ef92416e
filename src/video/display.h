// The display as the program's phases use it: the mapped frame buffer and the switches between
// the 640x480x256 mode and text mode.
#pragma once

#include <cstdint>

namespace qv7 {

extern uint8_t* screen;  // the mapped linear frame buffer, 640 bytes per row

// Sets the 640x480x256 mode or ends the run with status 1.
uint8_t* StartGraphics();
// Returns the display to text mode and releases the frame buffer mapping: once on every road
// after StartGraphics, before any message is written.
void EndGraphics();
// Forgets the frame buffer, as a fresh process has none.
void ResetDisplay();

}  // namespace qv7
