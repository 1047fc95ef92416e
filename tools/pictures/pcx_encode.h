// The PCX form of the archive's pictures: a version-5 file of one exact length, 8 bits per
// pixel, one plane, the 256-colour palette in its last 768 bytes behind the marker 0Ch.
//
// The run-length data is written so that every common reader takes it the same way: runs stay
// within their scan line, no run has the count 0 (C0h), a value of C0h or more is always a run,
// and the data ends right at the marker, with no padding in between. The exact length is
// reached inside the data itself, by writing some pixels in longer forms (a literal as the
// run C1h v, a run as several shorter runs).
#pragma once

#include <cstdint>
#include <vector>

namespace qv7pack {

// The length of the shortest run-length data of this form for `width` x `height` pixels.
uint32_t PcxShortestData(const uint8_t* pixels, int width, int height);

// For each of the 256 values, how many bytes the shortest data would be shorter if the value
// were below C0h (a lone pixel of it, or one left over from runs of 63, could be a literal).
std::vector<uint32_t> PcxLiteralGain(const uint8_t* pixels, int width, int height);

// The PCX file image of exactly `fileBytes` bytes holding the pixels and the palette `pal8`
// (768 bytes, 8-bit components, stored as given). `width` must be even. Empty when the data
// cannot be brought to the room: the shortest data is longer, or the room is more than twice
// the pixel count (each pixel written as a run).
std::vector<uint8_t> EncodePcx(const uint8_t* pixels, int width, int height, const uint8_t* pal8,
                               uint32_t fileBytes);

}  // namespace qv7pack
