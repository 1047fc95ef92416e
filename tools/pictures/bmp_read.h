// Windows BMP files: 1, 4 and 8 bits with a palette, 16, 24 and 32 bits of colour (with bit
// fields or without), top-down or bottom-up; RLE-compressed files are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

bool IsBmp(const std::vector<uint8_t>& file);

// Decodes the BMP file image `file` of `path` for `use`. Every field is checked against the
// file image before it is used; damaged data is refused.
Picture ReadBmp(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use);

}  // namespace qv7pack
