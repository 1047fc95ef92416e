// qv7pack unpack: an archive's pictures, frames and font as files that editors open.
#pragma once

#include <string>

namespace qv7pack {

// Writes into `folder` (made if missing): title.png, background.png, frames/frame00.png to
// frame10.png, font.psf and font.png. Refuses to replace any file that is already there.
void Unpack(const std::string& archivePath, const std::string& folder);

}  // namespace qv7pack
