// PNG files through libpng: reading indexed or true-colour pictures from memory, writing 8-bit
// indexed ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

bool IsPng(const std::vector<uint8_t>& file);

// Decodes the PNG file image `file` of `path` for `use`. Indexed files of 1 to 8 bits stay
// indexed (with their entries' alpha); every other kind becomes true colour with alpha.
Picture ReadPng(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use);

// The bytes of an 8-bit indexed PNG of all 256 entries of `pal8`; a failure is reported as
// qv7pack reports them.
std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* pal8);

// The bytes of an 8-bit RGB PNG, three bytes a pixel, for the file `path`; a failure is
// reported as qv7pack reports them, naming it.
std::vector<uint8_t> EncodeRgbPng(const uint8_t* rgb, int width, int height,
                                  const std::string& path);

}  // namespace qv7pack
