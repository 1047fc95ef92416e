// The GIF recording of the headless host, through giflib.
#include "hosts/headless/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "shared/changes/picture_change.h"
#include "shared/dac/dac.h"

namespace headless {

namespace {

// Writes the file GIFLIB hands over into the recording's file; a failed write stays failed.
int WriteGif(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* file = static_cast<files::WholeFile*>(gif->UserData);
    return file->Write(bytes, size_t(size)) ? size : 0;
}

}  // namespace

// What went wrong for GIFLIB: the system's reason when a write failed.
std::string GifRecorder::Why(int error) const {
    if (file_.WriteError() != 0)
        return "cannot write: " + std::string(std::strerror(file_.WriteError()));
    const char* text = GifErrorString(error);
    return text ? text : "GIF error " + std::to_string(error);
}

bool GifRecorder::Open(const std::string& path) {
    path_ = path;
    std::string reason;
    if (!file_.Begin(path, files::WholeFile::Target::kStream, reason))
        return Complain(path, reason);
    int error = 0;
    GifFileType* gif = EGifOpen(&file_, WriteGif, &error);
    if (!gif) {
        file_.Discard();
        return Complain(path, Why(error));
    }
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, pc::kVisibleWidth, pc::kVisibleHeight, 8, 0, nullptr) == GIF_ERROR) {
        const std::string why = Why(gif->Error);
        EGifCloseFile(gif, &error);
        file_.Discard();
        return Complain(path, why);
    }
    // Loop for ever (the NETSCAPE2.0 application extension).
    static const uint8_t kLoop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, kLoop);
    EGifPutExtensionTrailer(gif);
    gif_ = gif;
    return true;
}

void GifRecorder::Frame(uint64_t retrace, const pc::VisiblePicture& picture) {
    if (havePending_ && pending_.Same(picture)) return;  // the pending image lasts longer
    if (havePending_) WritePending(retrace);
    pending_.Take(picture);
    pendingSince_ = retrace;
    havePending_ = true;
}

// The trailer, and the file into place; a write that failed on the way (a full disk) leaves no
// file and is told with the system's reason.
bool GifRecorder::Close(uint64_t retrace) {
    if (!gif_) return true;
    if (havePending_) WritePending(std::max(retrace, pendingSince_ + 1));
    int error = 0;
    const bool closed = EGifCloseFile(static_cast<GifFileType*>(gif_), &error) != GIF_ERROR;
    gif_ = nullptr;
    if (!closed) {
        const std::string why = Why(error);
        file_.Discard();
        return Complain(path_, why);
    }
    std::string reason;
    return file_.Commit(reason) || Complain(path_, reason);
}

// Writes the pending image, shown from its retrace until `untilRetrace`: only the rectangle
// that differs from the image before it, unless the colours changed too.
void GifRecorder::WritePending(uint64_t untilRetrace) {
    auto* gif = static_cast<GifFileType*>(gif_);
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
