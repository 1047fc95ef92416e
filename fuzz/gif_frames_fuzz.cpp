// Fuzz target: the frames of an animated GIF, from any bytes, as build reads them: refused with
// a message, or each frame composed at the file's size within the frame's limit and brought to
// a smaller one as it is read, no more kept than asked for.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/picture_checks.h"
#include "tools/messages/failure.h"
#include "tools/pictures/gif_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    // The frame's limit lowered to keep each run short; the steps are those of any size.
    const qv7pack::PictureUse use{"a frame", 512, 32, 20};
    constexpr int kMost = 11;
    try {
        const qv7pack::GifFrames gif =
            qv7pack::ReadGifFrames(file, "fuzz", use, kMost, [&](qv7pack::Picture&& frame) {
                fuzzchecks::CheckPicture(frame, use);
                std::string note;
                return qv7pack::ToSize(frame, use.width, use.height, false, note);
            });
        fuzzchecks::Require(gif.frames.size() == size_t(std::min(gif.images, kMost)));
    } catch (const qv7pack::Failure&) {
    }
    return 0;
}
