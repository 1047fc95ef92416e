// The PCX format as written down, read one code at a time with nothing made fast: what the
// program's decoder is checked against, by its tests and its fuzz target.
#pragma once

#include <cstdint>

namespace reference {

// Decodes the file image of `length` bytes into `picture` (640x480 pixels) and `pal` (768 bytes
// of 6-bit components). The pixel data runs from byte 128 to the marker at length - 769; a
// code is read only if it begins in front of the marker, and a run's value is the byte after
// its header, which may be the marker itself. Pixels the data does not make are 0. The palette
// is the last 768 bytes shifted to 6 bits, or all 0 when the file image is shorter.
void DecodePcx(const uint8_t* file, int64_t length, uint8_t* picture, uint8_t* pal);

}  // namespace reference
