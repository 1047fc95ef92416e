// Input pictures as the tool reads them: indexed (palette indices and their palette) or true
// colour (red, green, blue, alpha per pixel), and what each is read for.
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
    // The size the file declares, where the reader kept less of it (a large picture averaged
    // down as it was read, or only its middle for --crop); 0 when it kept it all.
    int fileWidth = 0;
    int fileHeight = 0;
    bool indexed = false;
    std::vector<uint8_t> pixels;  // indexed: one palette index per pixel, row-major
    std::vector<uint8_t> pal8;    // indexed: 768 bytes, 8-bit components; unused entries 0
    std::vector<uint8_t> alpha;   // indexed: 256 alphas of the entries (opaque where none given)
    int paletteEntries = 0;       // indexed: the number of entries the file gave
    std::vector<uint8_t> rgba;    // true colour: 4 bytes per pixel, row-major
};

// A picture as the tool makes it for a block: palette indices and their palette (8-bit
// components).
struct Indexed {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> pal8;
};

// The largest pictures read, before anything is decoded: a frame of up to 4096x4096 pixels, the
// title, the background and the lettering of up to 8192x8192.
constexpr int kMaxFrameSide = 4096;
constexpr int kMaxScreenPictureSide = 8192;

// What a picture is read for: its name in messages ("a frame"), the largest sides taken, the size
// it will be brought to, whether --crop cuts it, and whether its transparency is kept (else
// every pixel is drawn opaque, with a warning).
struct PictureUse {
    std::string what;
    int maxSide = kMaxScreenPictureSide;
    int width = 0;
    int height = 0;
    bool crop = false;
    bool keepAlpha = false;
};

// Refuses a picture whose file declares more than `use` takes, naming the limit; also one of
// no pixels.
void CheckDeclaredSize(const std::string& path, const PictureUse& use, int width, int height);

// Reads a picture file of any kind qv7pack reads (KnownPictureFormats) for `use`; a file of
// another kind is refused with a message naming it and those kinds.
Picture LoadPicture(const std::string& path, const PictureUse& use);

// The same for the file image `file` of `path`, already read.
Picture DecodePicture(const std::vector<uint8_t>& file, const std::string& path,
                      const PictureUse& use);

// The kinds of picture file this build reads, for messages: "PNG, PCX, GIF, JPEG, BMP or WebP".
std::string KnownPictureFormats();

// Whether `name` ends as a picture file this build reads (.png, .jpg, ... in any case).
bool HasPictureExtension(const std::string& name);

// The 8-bit components of a true-colour pixel, or of an indexed pixel through its palette.
std::array<uint8_t, 3> PixelColour(const Picture& picture, size_t i);

// The picture in true colour: an indexed one through its palette (and its entries' alpha), a
// true-colour one as it is.
Picture AsTrueColour(const Picture& picture);

// A palette entry of 8-bit components shows white when each is 252 or more (63 in 6 bits).
bool IsWhite(const uint8_t* rgb);

}  // namespace qv7pack
