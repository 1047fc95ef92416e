// JPEG files through libjpeg(-turbo), turned as their EXIF orientation says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

bool IsJpeg(const std::vector<uint8_t>& file);

// Decodes the JPEG file image `file` of `path` for `use`, in true colour, upright as its EXIF
// orientation (if any) says. A picture far larger than the use wants is decoded at a half, a
// quarter or an eighth of its size by the library itself.
Picture ReadJpeg(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use);

// The EXIF orientation (1 to 8) held by the APP1 segment `data` of `length` bytes; 1 (upright)
// where it holds none or is damaged.
int ExifOrientation(const uint8_t* data, size_t length);

}  // namespace qv7pack
