// The picture a screen shows, kept once for every screen.
#include "hosts/core/shown_picture.h"

#include <algorithm>
#include <cstring>

#include "shared/dac/dac.h"

namespace core {

ShownPicture::ShownPicture() : pixels_(pc::kVisibleBytes) {}

// The DAC is compared only when the machine's count of DAC writes moved; the pixels only in the
// rows the program may have written. Whole rows are copied: one copy of a contiguous run.
Change ShownPicture::Take(const pc::VisiblePicture& picture) {
    Change change;
    if (picture.width != width_ || picture.height != height_) {
        width_ = picture.width;
        height_ = picture.height;
        pixels_.assign(picture.Pixels(), 0);
        valid_ = false;
    }
    if (!valid_ || !dacCounted_ || picture.dacChanges != dacChanges_) {
        if (!valid_ || std::memcmp(dac_, picture.dac, pc::kDacBytes) != 0) {
            std::memcpy(dac_, picture.dac, pc::kDacBytes);
            dac::WidenPalette(dac_, rgb_);
            change.colours = true;
        }
        dacChanges_ = picture.dacChanges;
        dacCounted_ = true;
    }
    change.box = valid_ ? changes::ChangedBox(pixels_.data(), picture.pixels, picture.rows)
                        : changes::Box{0, 0, width_, height_};
    const size_t row = size_t(width_);
    std::memcpy(pixels_.data() + size_t(change.box.y) * row,
                picture.pixels + size_t(change.box.y) * row, size_t(change.box.h) * row);
    valid_ = true;
    return change;
}

Change ShownPicture::Black() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    std::memset(dac_, 0, sizeof dac_);
    std::memset(rgb_, 0, sizeof rgb_);
    dacCounted_ = false;
    valid_ = true;
    return {{0, 0, width_, height_}, true};
}

}  // namespace core
