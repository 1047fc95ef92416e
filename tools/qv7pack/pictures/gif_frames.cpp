// Reading and composing animated GIF files through giflib, from the file read whole.
#include "tools/qv7pack/pictures/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "tools/qv7pack/files/files.h"
#include "tools/qv7pack/messages/failure.h"

namespace qv7pack {

namespace {

// Plays an animated GIF onto one RGBA screen and keeps a full copy of the screen after each image,
// so callers get complete frames although the file may store only the changed parts. The file is
// read whole, and giflib pulls its bytes from memory through a callback. Each image is drawn over
// what the earlier ones left, copied out as a frame, and then disposed of as its control block
// asks, which affects only the frames after it.
constexpr uint64_t kMaxGifFileBytes = 64 << 20;

// The read position over bytes owned elsewhere. giflib keeps a pointer to this object, so it and
// the bytes must outlive the GifFile that reads them.
struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* to, int wanted) {
    Source& source = *static_cast<Source*>(gif->UserData);
    // Near the end fewer bytes than wanted are handed over, and none at the end; giflib sees from
    // the returned count that the data ran out.
    const size_t n = std::min(size_t(wanted), source.bytes->size() - source.at);
    std::memcpy(to, source.bytes->data() + source.at, n);
    source.at += n;
    return int(n);
}

// Owns the giflib handle, which is closed when the object goes out of scope, also when a later
// Fail leaves ReadGifFrames. It cannot be copied, as two copies would close the same handle.
class GifFile {
  public:
    GifFile(const std::string& path, Source& source) {
        int error = 0;
        gif_ = DGifOpen(&source, ReadFromMemory, &error);
        if (gif_ == nullptr) Fail(path + ": not a GIF file (" + GifErrorString(error) + ")");
        // Decodes all the images at once, so the frame loop can work on SavedImages without
        // reading further.
        if (DGifSlurp(gif_) == GIF_ERROR) {
            const int code = gif_->Error;
            Fail(path + ": damaged GIF file (" + GifErrorString(code) + ")");
        }
    }
    ~GifFile() {
        int error = 0;
        if (gif_ != nullptr) DGifCloseFile(gif_, &error);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    GifFileType* operator->() const { return gif_; }
    GifFileType* get() const { return gif_; }

  private:
    GifFileType* gif_ = nullptr;
};

}  // namespace

std::vector<Picture> ReadGifFrames(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path, kMaxGifFileBytes);
    Source source{&bytes};
    GifFile gif(path, source);
    const int width = gif->SWidth, height = gif->SHeight;
    // The size comes from the file, so it is checked before the screen is allocated from it.
    if (!PictureSizeReadable(width, height)) FailTooLarge(path, width, height);
    const ColorMapObject* global = gif->SColorMap;
    // Opaque black stands in when there is no global table or the background index lies past its
    // end.
    uint8_t background[4] = {0, 0, 0, 0xFF};
    if (global != nullptr && gif->SBackGroundColor < global->ColorCount) {
        const GifColorType& c = global->Colors[gif->SBackGroundColor];
        background[0] = c.Red, background[1] = c.Green, background[2] = c.Blue;
    }
    const size_t pixels = size_t(width) * height;
    std::vector<uint8_t> screen(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) std::memcpy(&screen[4 * i], background, 4);

    std::vector<Picture> frames;
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& image = gif->SavedImages[k];
        const GifImageDesc& desc = image.ImageDesc;
        // An image's own colour table takes precedence over the global one.
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : global;
        if (map == nullptr)
            Fail(path + ": damaged GIF file (image " + std::to_string(k + 1) +
                 " has no colour table)");
        // These values stay in force for an image without a control block: nothing is disposed of,
        // and the transparent index matches no pixel.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), k, &control);
        // Has to be taken before drawing, since the disposal that restores the previous screen
        // needs it afterwards.
        const std::vector<uint8_t> before = screen;
        // The image's pixels that lie on the screen.
        const int left = std::max(0, desc.Left), top = std::max(0, desc.Top);
        // On a screen 320 wide, an image 40 wide at column 300 is cut to columns 300 to 319. One
        // that lies wholly outside leaves an empty range, and the loops do nothing.
        const int right = std::min(width, desc.Left + desc.Width);
        const int bottom = std::min(height, desc.Top + desc.Height);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                // The position is counted in the image's full width, not the clipped one: in that
                // image, row 2 and screen column 305 give 2 * 40 + 5 = 85.
                const int index =
                    image.RasterBits[size_t(y - desc.Top) * desc.Width + size_t(x - desc.Left)];
                // Tested before the range check, so a transparent index may lie past the end of
                // the colour table. The pixel keeps what earlier images left there.
                if (index == control.TransparentColor) continue;
                if (index >= map->ColorCount) {
                    Fail(path + ": damaged GIF file (image " + std::to_string(k + 1) +
                         " uses a colour past its table)");
                }
                uint8_t* p = &screen[(size_t(y) * width + x) * 4];
                p[0] = map->Colors[index].Red, p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue, p[3] = 0xFF;
            }
        }
        Picture frame;
        frame.path = path + " image " + std::to_string(k + 1);
        frame.width = width;
        frame.height = height;
        // Copied before the disposal below, which would otherwise wipe the image out of its own
        // frame.
        frame.rgba = screen;
        frames.push_back(std::move(frame));
        // Clears only the rectangle this image covered on the screen; the rest stays for the next
        // image.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    std::memcpy(&screen[(size_t(y) * width + x) * 4], background, 4);
                }
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            screen = before;
        }
    }
    return frames;
}

}  // namespace qv7pack
