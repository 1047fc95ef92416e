// PNG files through libpng: reading indexed or true-colour pictures from memory, writing 8-bit
// indexed ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/qv7pack/pictures/picture.h"

namespace qv7pack {

bool IsPng(const std::vector<uint8_t>& file);

// Decodes the PNG file image `file` of `path` at the file's size. Indexed files of 1 to 8 bits
// stay indexed; every other kind becomes true colour.
Picture ReadPng(const std::vector<uint8_t>& file, const std::string& path);

// The bytes of an 8-bit indexed PNG of all 256 entries of `pal8`; a failure is reported as
// qv7pack reports them.
std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* pal8);

}  // namespace qv7pack
