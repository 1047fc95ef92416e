// Writing PNG files in memory (with libpng, or with zlib alone where libpng is missing): 8-bit
// indexed pictures with a whole palette, and 8-bit RGB ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

// The bytes of an 8-bit indexed PNG of `width` x `height` pixels with all 256 entries of `pal8`
// (8-bit components). Empty, with the encoder's message in `error`, when encoding fails.
std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* pal8, std::string& error);

// The bytes of an 8-bit RGB PNG of `width` x `height` pixels, three bytes each.
std::vector<uint8_t> EncodeRgbPng(const uint8_t* rgb, int width, int height, std::string& error);

}  // namespace png
