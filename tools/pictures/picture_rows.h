// Where a reader puts the rows it decodes. A picture far larger than its use wants is averaged
// down by a whole factor as its rows come (to no less than twice the wanted size, which the
// resampling then brings to size), and with --crop only its middle is kept, so that a reader
// never holds much more than the wanted picture whatever the file declares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture.h"

namespace qv7pack {

class PictureRows {
  public:
    // A picture of `width` x `height` pixels from `path` for `use`, indexed (rows of palette
    // indices) or true colour (rows of RGBA). `swapped`: the reader turns the picture a quarter
    // after reading, so the wanted size is taken across. The size is checked against the use.
    PictureRows(const std::string& path, const PictureUse& use, int width, int height, bool indexed,
                bool swapped = false);

    // The whole factor the rows are averaged down by (1: kept as they are).
    int factor() const { return factor_; }

    // Row `y` of the file: `width` indices or RGBA pixels. Rows may come top-down or bottom-up,
    // each once.
    void Row(int y, const uint8_t* row);

    // The picture kept, for the reader to give its palette.
    Picture& picture() { return picture_; }

    // The picture, once every row has been given.
    Picture Take();

  private:
    void Flush();

    int width_, height_;
    int factor_ = 1;
    int left_ = 0, top_ = 0;  // the first pixel kept (the middle, for --crop)
    int bytes_;               // of a pixel: 1 indexed, 4 true colour
    int band_ = -1;           // the row of the kept picture being averaged
    std::vector<uint32_t> sums_;
    std::vector<uint32_t> counts_;
    Picture picture_;
};

}  // namespace qv7pack
