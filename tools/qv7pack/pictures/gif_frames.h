// The frames of an animated GIF as a viewer shows them one after the other.
#pragma once

#include <string>
#include <vector>

#include "tools/qv7pack/pictures/picture.h"

namespace qv7pack {

// Every image of the GIF file `path` composed onto the screen the way viewers show it: each
// drawn over what the one before left (its transparent pixels let that show), then disposed
// of as it says (kept, cleared to the background colour, or the screen put back). The screen
// has the file's own size and starts in the background colour. The frames are true colour,
// named "PATH image N" for messages.
std::vector<Picture> ReadGifFrames(const std::string& path);

}  // namespace qv7pack
