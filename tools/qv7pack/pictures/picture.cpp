// Loading an input picture, whatever its file format.
#include "tools/qv7pack/pictures/picture.h"

#include "tools/qv7pack/files/files.h"
#include "tools/qv7pack/messages/failure.h"
#include "tools/qv7pack/pictures/pcx_read.h"
#include "tools/qv7pack/pictures/png_io.h"

namespace qv7pack {

namespace {

// Picks a decoder by the file's leading bytes, not by its name, and gives access to colours that
// works for both kinds of Picture. LoadPicture reads the file, up to the limit below, and hands it
// to DecodePicture. The size test here is shared by the PNG and PCX decoders, which apply it
// before they allocate pixels.
constexpr uint64_t kMaxPictureFileBytes = 64 << 20;

}  // namespace

// Both limits matter: 16384x16384 passes the side test but has 2^28 pixels, while 8192x4096 has
// exactly 2^25 and is accepted.
bool PictureSizeReadable(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           size_t(width) * size_t(height) <= kMaxPicturePixels;
}

void FailTooLarge(const std::string& path, int width, int height) {
    Fail(path + ": " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more " +
         "than qv7pack reads (sides of up to " + std::to_string(kMaxPictureSide) + ", " +
         std::to_string(kMaxPicturePixels) + " pixels in all)");
}

Picture LoadPicture(const std::string& path) {
    return DecodePicture(ReadWholeFile(path, kMaxPictureFileBytes), path);
}

Picture DecodePicture(const std::vector<uint8_t>& file, const std::string& path) {
    if (IsPng(file)) return ReadPng(file, path);
    if (IsPcx(file)) return ReadPcx(file, path);
    Fail(path + ": neither a PNG nor a PCX file");
}

// Index 2 reads palette bytes 6 to 8. Alpha is left out for either kind.
std::array<uint8_t, 3> PixelColour(const Picture& picture, size_t i) {
    const uint8_t* c =
        picture.indexed ? &picture.pal8[3 * size_t(picture.pixels[i])] : &picture.rgba[4 * i];
    return {c[0], c[1], c[2]};
}

Picture AsTrueColour(const Picture& picture) {
    if (!picture.indexed) return picture;
    // `indexed` stays false and the palette fields stay empty, which marks the copy as true
    // colour.
    Picture out;
    out.path = picture.path;
    out.width = picture.width;
    out.height = picture.height;
    out.rgba.resize(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::array<uint8_t, 3> c = PixelColour(picture, i);
        out.rgba[4 * i] = c[0], out.rgba[4 * i + 1] = c[1], out.rgba[4 * i + 2] = c[2];
        out.rgba[4 * i + 3] = 0xFF;
    }
    return out;
}

bool IsWhite(const uint8_t* rgb) {
    return rgb[0] >= 252 && rgb[1] >= 252 && rgb[2] >= 252;
}

}  // namespace qv7pack
