// WebP files through libwebp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

bool IsWebp(const std::vector<uint8_t>& file);

// Decodes the still WebP file image `file` of `path` for `use`, in true colour with alpha. A
// picture far larger than the use wants is scaled down by the library as it decodes, and with
// --crop only its middle is decoded.
Picture ReadWebp(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use);

}  // namespace qv7pack
