// Decoding of the 640x480, 8-bit, run-length encoded PCX pictures held in the archive.
#pragma once

#include <cstdint>

namespace qv7 {

// Decodes the PCX file image `file` of `length` bytes into 307,200 pixels of `picture` and the
// 768 bytes of `pal` (components shifted to 0..63). Called by PlayIntro, twice.
void DecodePcx(const uint8_t* file, int32_t length, uint8_t* picture, uint8_t* pal);

}  // namespace qv7
