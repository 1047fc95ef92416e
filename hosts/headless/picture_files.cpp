// Raw dumps, PNG screenshots and the GIF recording of the headless host.
#include "hosts/headless/picture_files.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/machine.h"
#include "shared/changes/picture_change.h"
#include "shared/dac/dac.h"
#include "shared/png/png_write.h"

namespace headless {

namespace {

bool Complain(const std::string& path, const char* what) {
    std::fprintf(stderr, "qv7inv-headless: cannot write %s: %s\n", path.c_str(), what);
    return false;
}

}  // namespace

void Shown::Take(const pc::VisiblePicture& picture) {
    width = picture.width;
    height = picture.height;
    pixels.assign(picture.pixels, picture.pixels + picture.Pixels());
    dac.assign(picture.dac, picture.dac + pc::kDacBytes);
}

bool Shown::Same(const pc::VisiblePicture& picture) const {
    return picture.width == width && picture.height == height &&
           std::memcmp(pixels.data(), picture.pixels, picture.Pixels()) == 0 &&
           std::memcmp(dac.data(), picture.dac, pc::kDacBytes) == 0;
}

bool WriteDump(const std::string& path, const pc::VisiblePicture& picture) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Complain(path, std::strerror(errno));
    const bool ok = std::fwrite(picture.pixels, picture.Pixels(), 1, f) == 1 &&
                    std::fwrite(picture.dac, pc::kDacBytes, 1, f) == 1;
    if (std::fclose(f) != 0 || !ok) return Complain(path, "write failed");
    return true;
}

bool WritePng(const std::string& path, const pc::VisiblePicture& picture) {
    std::vector<uint8_t> rgb(size_t(picture.Pixels()) * 3);
    dac::VisibleToRgb(picture.pixels, picture.Pixels(), picture.dac, rgb.data());
    std::string error;
    const std::vector<uint8_t> png =
        png::EncodeRgbPng(rgb.data(), picture.width, picture.height, error);
    if (png.empty()) return Complain(path, ("PNG encoding failed: " + error).c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Complain(path, std::strerror(errno));
    const bool ok = std::fwrite(png.data(), png.size(), 1, f) == 1;
    if (std::fclose(f) != 0 || !ok) return Complain(path, "write failed");
    return true;
}

bool GifRecorder::Open(const std::string& path) {
    // giflib would create the file private (0600); it gets the mode of any new file instead.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return Complain(path, std::strerror(errno));
    int error = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        close(fd);
        return Complain(path, GifErrorString(error));
    }
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, pc::kVisibleWidth, pc::kVisibleHeight, 8, 0, nullptr) == GIF_ERROR) {
        EGifCloseFile(gif, &error);
        return Complain(path, GifErrorString(error));
    }
    // Loop for ever (the NETSCAPE2.0 application extension).
    static const uint8_t kLoop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, kLoop);
    EGifPutExtensionTrailer(gif);
    file_ = gif;
    path_ = path;
    return true;
}

void GifRecorder::Frame(uint64_t retrace, const pc::VisiblePicture& picture) {
    if (havePending_ && pending_.Same(picture)) return;  // the pending image lasts longer
    if (havePending_) WritePending(retrace);
    pending_.Take(picture);
    pendingSince_ = retrace;
    havePending_ = true;
}

void GifRecorder::Close(uint64_t retrace) {
    if (!file_) return;
    if (havePending_) WritePending(std::max(retrace, pendingSince_ + 1));
    int error = 0;
    if (EGifCloseFile(static_cast<GifFileType*>(file_), &error) == GIF_ERROR)
        Complain(path_, GifErrorString(error));
    file_ = nullptr;
}

// Writes the pending image, shown from its retrace until `untilRetrace`: only the rectangle
// that differs from the image before it, unless the colours changed too.
void GifRecorder::WritePending(uint64_t untilRetrace) {
    auto* gif = static_cast<GifFileType*>(file_);
    const double centiseconds =
        double(untilRetrace - pendingSince_) * pc::kFrameTicks * 100.0 / pc::kDotClockHz +
        delayDebt_;
    const int delay = std::max(2, int(std::lround(centiseconds)));
    delayDebt_ = centiseconds - delay;

    changes::Box box{0, 0, pending_.width, pending_.height};
    if (havePrevious_ && previous_.dac == pending_.dac) {
        box = changes::ChangedBox(previous_.pixels.data(), pending_.pixels.data());
        if (box.w == 0) box = {0, 0, 1, 1};  // same picture: one pixel, for the delay
    }

    const uint8_t extension[4] = {0x04, uint8_t(delay & 0xFF), uint8_t(delay >> 8), 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = {dac::WidenDac(pending_.dac[3 * i]), dac::WidenDac(pending_.dac[3 * i + 1]),
                      dac::WidenDac(pending_.dac[3 * i + 2])};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutImageDesc(gif, box.x, box.y, box.w, box.h, false, map);
    for (int y = box.y; y < box.y + box.h; ++y) {
        EGifPutLine(gif, pending_.pixels.data() + y * pending_.width + box.x, box.w);
    }
    GifFreeMapObject(map);
    std::swap(previous_, pending_);
    havePrevious_ = true;
    havePending_ = false;
}

}  // namespace headless
