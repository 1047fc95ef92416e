// Decoding of the 640x480, 8-bit, run-length encoded PCX pictures held in the archive.
#pragma once

#include <cstdint>

namespace qv7 {

// Decodes the PCX file image `file` of `length` bytes into 307,200 pixels of `picture` and the
// 768 bytes of `pal` (components shifted to 0..63).
void DecodePcx(const uint8_t* file, int32_t length, uint8_t* picture, uint8_t* pal);

// Where the run-length data of one decoding ended.
struct PcxDataEnd {
    uint32_t pixels;  // made before the data ran out, at most 307,200
    uint32_t offset;  // just behind the last code taken
};

// The pixel half of DecodePcx: fills the 307,200 pixels of `picture` and tells where the data
// ended, for readers that report on a picture.
PcxDataEnd DecodePcxPixels(const uint8_t* file, int32_t length, uint8_t* picture);

}  // namespace qv7
