// What a screen shows: the host core's one copy of the picture last shown (palette indices and
// the DAC they are seen through, and the DAC widened to 8 bits), and what changed in a new one.
// Each screen draws from it, so that none keeps a copy of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/vga.h"
#include "shared/changes/picture_change.h"

namespace core {

// What a picture changed of the one shown before it.
struct Change {
    changes::Box box;      // the pixels whose indices changed
    bool colours = false;  // the DAC changed: every pixel may look different
    bool Any() const { return colours || box.w > 0; }
};

class ShownPicture {
  public:
    ShownPicture();  // black, at the VGA's visible size: what nothing drawn yet looks like

    // Takes `picture` as the one shown now; what changed of the last one, all of it after
    // Forget. The rows `picture` marks as unwritten are taken as they were.
    Change Take(const pc::VisiblePicture& picture);
    // The next picture taken is new throughout (a mode set, a screen that lost what it showed).
    void Forget() { valid_ = false; }
    // Black throughout, indices and colours 0: a show's screen between its runs.
    Change Black();

    pc::VisiblePicture Picture() const {
        return {width_, height_, pixels_.data(), dac_, dacChanges_};
    }
    const uint8_t* Rgb() const { return rgb_; }  // the DAC widened, 3 bytes a colour

  private:
    int width_ = pc::kVisibleWidth, height_ = pc::kVisibleHeight;
    std::vector<uint8_t> pixels_;
    uint8_t dac_[pc::kDacBytes] = {};
    uint8_t rgb_[pc::kDacBytes] = {};
    uint64_t dacChanges_ = 0;
    bool dacCounted_ = false;  // dac_ is the DAC of the machine's count dacChanges_
    bool valid_ = false;
};

}  // namespace core
