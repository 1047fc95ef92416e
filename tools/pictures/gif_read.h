// GIF files through giflib: one picture (the first image), or the frames of an animated GIF as
// a viewer shows them one after the other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

bool IsGif(const std::vector<uint8_t>& file);

// The first image of the GIF file image `file` of `path`, indexed, on the file's screen (what the
// image does not cover, and its transparent pixels, in the background colour).
Picture ReadGif(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use);

// The images of the GIF file image `file` of `path` composed onto the screen the way viewers
// show them: each drawn over what the one before left (its transparent pixels let that show),
// then disposed of as it says (kept, cleared to the background colour, or the screen put back).
// The screen has the file's own size and starts in the background colour. Each frame, true
// colour and named "PATH image N", is handed to `keep` as it is composed and the result kept;
// past `maxImages` images are counted but not decoded. Sizes are checked against `use` before
// anything is decoded.
struct GifFrames {
    std::vector<Picture> frames;  // those kept, at most `maxImages`
    int images = 0;               // how many the file holds
};
GifFrames ReadGifFrames(const std::vector<uint8_t>& file, const std::string& path,
                        const PictureUse& use, int maxImages,
                        const std::function<Picture(Picture&&)>& keep);

}  // namespace qv7pack
