// WebP reading with libwebp's advanced decoding: the features read and the size checked before
// anything is decoded, then decoded straight to the size that is kept.
#include "tools/pictures/webp_read.h"

#include <webp/decode.h>

#include <cstring>

#include "tools/messages/failure.h"
#include "tools/pictures/picture_rows.h"

namespace qv7pack {

namespace {

// A lossless file is decoded whole, at 4 bytes a pixel, whatever size it is decoded to: at most
// this many pixels.
constexpr uint64_t kMaxLosslessPixels = uint64_t(1) << 25;

// libwebp's words for its status codes.
const char* Reason(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_STATUS_INVALID_PARAM:
            return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR:
            return "bitstream error";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "unsupported feature";
        case VP8_STATUS_SUSPENDED:
            return "suspended";
        case VP8_STATUS_USER_ABORT:
            return "aborted";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "the file is cut short";
        default:
            return "libwebp gave no reason";
    }
}

// Frees the library's output buffer on every way out.
struct Output {
    WebPDecoderConfig config;
    ~Output() { WebPFreeDecBuffer(&config.output); }
};

}  // namespace

bool IsWebp(const std::vector<uint8_t>& file) {
    return file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
           std::memcmp(file.data() + 8, "WEBP", 4) == 0;
}

Picture ReadWebp(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use) {
    Output decoding;
    WebPDecoderConfig& config = decoding.config;
    if (!WebPInitDecoderConfig(&config)) Fail(path + ": libwebp does not match its header");
    const VP8StatusCode features = WebPGetFeatures(file.data(), file.size(), &config.input);
    if (features != VP8_STATUS_OK) {
        Fail(path + ": damaged WebP file (" + Reason(features) + ")");
    }
    if (config.input.has_animation) {
        Fail(path + ": an animated WebP file; give the frames as a folder of pictures or as an " +
             "animated GIF");
    }
    const int width = config.input.width, height = config.input.height;
    CheckDeclaredSize(path, use, width, height);
    if (config.input.format == 2 && uint64_t(width) * uint64_t(height) > kMaxLosslessPixels) {
        Fail(path + ": a lossless WebP file of " + std::to_string(width) + "x" +
             std::to_string(height) + " pixels; lossless files of more than " +
             std::to_string(kMaxLosslessPixels) + " pixels are not read (their decoder holds " +
             "the whole picture: save it smaller, or as lossy WebP, JPEG or PNG)");
    }
    // The rows as they will be kept tell the size to decode to: the library scales or crops.
    PictureRows plan(path, use, width, height, false);
    const Picture& kept = plan.picture();
    if (kept.fileWidth != 0 && use.crop) {
        config.options.use_cropping = 1;
        config.options.crop_left = (width - kept.width) / 2;
        config.options.crop_top = (height - kept.height) / 2;
        config.options.crop_width = kept.width;
        config.options.crop_height = kept.height;
    } else if (kept.fileWidth != 0) {
        config.options.use_scaling = 1;
        config.options.scaled_width = kept.width;
        config.options.scaled_height = kept.height;
    }
    config.output.colorspace = MODE_RGBA;
    const VP8StatusCode status = WebPDecode(file.data(), file.size(), &config);
    if (status != VP8_STATUS_OK) Fail(path + ": damaged WebP file (" + Reason(status) + ")");
    const WebPRGBABuffer& rgba = config.output.u.RGBA;
    Picture picture;
    picture.path = path;
    picture.width = config.output.width;
    picture.height = config.output.height;
    picture.fileWidth = kept.fileWidth, picture.fileHeight = kept.fileHeight;
    picture.rgba.resize(size_t(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(&picture.rgba[size_t(y) * picture.width * 4],
                    rgba.rgba + size_t(y) * rgba.stride, size_t(picture.width) * 4);
    }
    return picture;
}

}  // namespace qv7pack
