// Loading an input picture, whatever its file format.
#include "picture.h"

#include "files.h"
#include "pcx_read.h"
#include "png_io.h"

namespace qv7pack {

namespace {

// Picks the reader for a picture from the content of the file, not from its name. LoadPicture
// reads the file, with a limit of 64 MiB, and leaves the rest to DecodePicture, which also serves
// callers that already hold the bytes. The chosen reader fills in a Picture whose path and size
// are already set.
constexpr uint64_t kMaxPictureFileBytes = 64 << 20;

}  // namespace

Picture LoadPicture(const std::string& path, int width, int height) {
    return DecodePicture(ReadWholeFile(path, kMaxPictureFileBytes), path, width, height);
}

Picture DecodePicture(const std::vector<uint8_t>& file, const std::string& path, int width,
                      int height) {
    Picture picture;
    picture.path = path;
    picture.width = width;
    picture.height = height;
    if (IsPng(file)) {
        ReadPng(file, path, width, height, picture);
    } else if (IsPcx(file)) {
        ReadPcx(file, path, width, height, picture);
    } else {
        Fail(path + ": neither a PNG nor a PCX file");
    }
    return picture;
}

// An indexed picture goes through its palette, three bytes an entry, so index 5 reads bytes 15 to
// 17; otherwise the colour is the first three of the pixel's four bytes, and alpha is ignored.
void PixelColour(const Picture& picture, size_t i, uint8_t rgb[3]) {
    const uint8_t* c =
        picture.indexed ? &picture.pal8[3 * size_t(picture.pixels[i])] : &picture.rgba[4 * i];
    rgb[0] = c[0];
    rgb[1] = c[1];
    rgb[2] = c[2];
}

// 252 is the lowest value whose top six bits are all set, so colours that differ from full white
// only in the two low bits count as white.
bool IsWhite(const uint8_t* rgb) {
    return rgb[0] >= 252 && rgb[1] >= 252 && rgb[2] >= 252;
}

}  // namespace qv7pack
