// Reading PCX files given as input pictures: 8 bits per pixel, one plane with a 256-colour
// palette at the end of the file, or three planes of red, green and blue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

bool IsPcx(const std::vector<uint8_t>& file);

// Decodes the PCX file image `file` of `path` for `use`. Every read is bounded by the file
// image; damaged data is refused.
Picture ReadPcx(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use);

}  // namespace qv7pack
