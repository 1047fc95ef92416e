// Loading an input picture, whatever its file format.
#include "tools/qv7pack/pictures/picture.h"

#include "tools/qv7pack/files/files.h"
#include "tools/qv7pack/messages/failure.h"
#include "tools/qv7pack/pictures/pcx_read.h"
#include "tools/qv7pack/pictures/png_io.h"

namespace qv7pack {

namespace {

constexpr uint64_t kMaxPictureFileBytes = 64 << 20;

}  // namespace

Picture LoadPicture(const std::string& path, int width, int height) {
    return DecodePicture(ReadWholeFile(path, kMaxPictureFileBytes), path, width, height);
}

Picture DecodePicture(const std::vector<uint8_t>& file, const std::string& path, int width,
                      int height) {
    if (IsPng(file)) return ReadPng(file, path, width, height);
    if (IsPcx(file)) return ReadPcx(file, path, width, height);
    Fail(path + ": neither a PNG nor a PCX file");
}

std::array<uint8_t, 3> PixelColour(const Picture& picture, size_t i) {
    const uint8_t* c =
        picture.indexed ? &picture.pal8[3 * size_t(picture.pixels[i])] : &picture.rgba[4 * i];
    return {c[0], c[1], c[2]};
}

bool IsWhite(const uint8_t* rgb) {
    return rgb[0] >= 252 && rgb[1] >= 252 && rgb[2] >= 252;
}

}  // namespace qv7pack
