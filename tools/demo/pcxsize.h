// How many bytes a picture's pixels take in PCX run-length form, each row encoded on its own.
#pragma once

#include <cstdint>
#include <vector>

// Runs of up to 63 equal pixels take two bytes; a lone pixel below C0h takes one, a lone pixel
// of C0h or more two.
uint32_t PcxEncodedSize(const std::vector<uint8_t>& pixels, int width, int height);

// The room for pixel data in the archive's picture blocks: the block minus the 128-byte header
// and the 769 bytes of palette marker and palette.
const uint32_t kTitlePixelRoom = 26663 - 128 - 769;
const uint32_t kBackgroundPixelRoom = 271387 - 128 - 769;
