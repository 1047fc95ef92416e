// Input pictures as the tool reads them: indexed (palette indices and their palette) or true
// colour (red, green, blue, alpha per pixel).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv7pack {

struct Picture {
    std::string path;  // the file, for messages
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> pixels;  // indexed: one palette index per pixel, row-major
    std::vector<uint8_t> pal8;    // indexed: 768 bytes, 8-bit components; unused entries 0
    int paletteEntries = 0;       // indexed: the number of entries the file gave
    std::vector<uint8_t> rgba;    // true colour: 4 bytes per pixel, row-major
};

// A picture as the tool makes it for a block: palette indices and their palette (8-bit
// components).
struct Indexed {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> pal8;
};

// The largest pictures read: sides of up to 16,384 pixels, 32 million pixels in all.
constexpr int kMaxPictureSide = 16384;
constexpr size_t kMaxPicturePixels = size_t(1) << 25;
bool PictureSizeReadable(int width, int height);
[[noreturn]] void FailTooLarge(const std::string& path, int width, int height);

// Reads a PNG or PCX file at its own size; a file of any other kind is refused with a message
// naming it.
Picture LoadPicture(const std::string& path);

// The same for the file image `file` of `path`, already read.
Picture DecodePicture(const std::vector<uint8_t>& file, const std::string& path);

// The 8-bit components of a true-colour pixel, or of an indexed pixel through its palette.
std::array<uint8_t, 3> PixelColour(const Picture& picture, size_t i);

// The picture in true colour: an indexed one through its palette, a true-colour one as it is.
Picture AsTrueColour(const Picture& picture);

// A palette entry of 8-bit components shows white when each is 252 or more (63 in 6 bits).
bool IsWhite(const uint8_t* rgb);

}  // namespace qv7pack
