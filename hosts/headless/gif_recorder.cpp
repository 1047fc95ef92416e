// The GIF recording of the headless host, through giflib.
#include "hosts/headless/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "shared/changes/picture_change.h"
#include "shared/dac/dac.h"

namespace headless {

bool GifRecorder::Open(const std::string& path) {
    // giflib would create the file private (0600); it gets the mode of any new file instead.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return CannotWrite(path, std::strerror(errno));
    int error = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        close(fd);
        return CannotWrite(path, GifErrorString(error));
    }
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, pc::kVisibleWidth, pc::kVisibleHeight, 8, 0, nullptr) == GIF_ERROR) {
        EGifCloseFile(gif, &error);
        return CannotWrite(path, GifErrorString(error));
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
        CannotWrite(path_, GifErrorString(error));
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
