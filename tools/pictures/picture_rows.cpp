// Rows kept whole, cut to the middle, or averaged down by a whole factor in bands of that many
// rows (an indexed picture takes the pixel nearest each band's middle, keeping its palette).
#include "tools/pictures/picture_rows.h"

#include <algorithm>
#include <cstring>

namespace qv7pack {

// Decides from the declared size and the use how much of a picture is kept, then takes its rows
// one at a time. The constructor checks the size, sets either a crop offset or an averaging
// factor, and allocates only the kept picture. Row copies, samples or sums each row accordingly;
// sums collect for one band at a time, and Flush writes them out when the band changes. Rows of a
// band must therefore come together, and Take must come last, as it flushes the final band and
// moves the picture out.
PictureRows::PictureRows(const std::string& path, const PictureUse& use, int width, int height,
                         bool indexed, bool swapped)
    : width_(width), height_(height), bytes_(indexed ? 1 : 4) {
    CheckDeclaredSize(path, use, swapped ? height : width, swapped ? width : height);
    // Rows arrive before the quarter turn, so a use of 640x480 is compared here as 480x640.
    const int wantedWidth = swapped ? use.height : use.width;
    const int wantedHeight = swapped ? use.width : use.height;
    int keptWidth = width, keptHeight = height;
    if (use.crop) {
        // A picture too small in either direction is not cut at all.
        if (width >= wantedWidth && height >= wantedHeight) {
            left_ = (width - wantedWidth) / 2, top_ = (height - wantedHeight) / 2;
            keptWidth = wantedWidth, keptHeight = wantedHeight;
        }
    } else if (wantedWidth > 0 && wantedHeight > 0) {
        // The smaller ratio wins so that both sides stay at least twice the wanted size. For
        // 4096x4096 wanted at 640x480, the ratios are 3 and 4, so the factor is 3. The maximum
        // keeps it at 1 for small pictures.
        factor_ = std::max(1, std::min(width / (2 * wantedWidth), height / (2 * wantedHeight)));
        // Rounds up so that a partial last band keeps its own pixel: 4096 by 3 gives 1366.
        keptWidth = (width + factor_ - 1) / factor_;
        keptHeight = (height + factor_ - 1) / factor_;
    }
    picture_.path = path;
    picture_.width = keptWidth;
    picture_.height = keptHeight;
    picture_.indexed = indexed;
    if (indexed) picture_.alpha.assign(256, 0xFF);
    if (keptWidth != width || keptHeight != height) {
        picture_.fileWidth = width, picture_.fileHeight = height;
    }
    (indexed ? picture_.pixels : picture_.rgba).assign(size_t(keptWidth) * keptHeight * bytes_, 0);
    if (factor_ > 1 && !indexed) {
        sums_.assign(size_t(keptWidth) * 4, 0);
        counts_.assign(size_t(keptWidth), 0);
    }
}

void PictureRows::Row(int y, const uint8_t* row) {
    std::vector<uint8_t>& kept = picture_.indexed ? picture_.pixels : picture_.rgba;
    if (factor_ == 1) {
        const int keptY = y - top_;
        // Rows above or below the kept middle are dropped.
        if (keptY < 0 || keptY >= picture_.height) return;
        std::memcpy(&kept[size_t(keptY) * picture_.width * bytes_], row + size_t(left_) * bytes_,
                    size_t(picture_.width) * bytes_);
        return;
    }
    const int band = y / factor_;
    if (picture_.indexed) {
        // The band's middle row, or its last where the picture ends before the middle.
        const int middle = std::min(band * factor_ + factor_ / 2, height_ - 1);
        if (y != middle) return;
        uint8_t* out = &kept[size_t(band) * picture_.width];
        for (int x = 0; x < picture_.width; ++x) {
            // With 10 pixels and a factor of 3, the last column would sample pixel 10, so it is
            // held to 9.
            out[x] = row[std::min(x * factor_ + factor_ / 2, width_ - 1)];
        }
        return;
    }
    if (band != band_) Flush();
    band_ = band;
    for (int x = 0; x < width_; ++x) {
        const size_t k = size_t(x / factor_);
        for (int c = 0; c < 4; ++c) sums_[4 * k + c] += row[4 * size_t(x) + c];
        ++counts_[k];
    }
}

void PictureRows::Flush() {
    // No band is open when rows were copied or sampled, or none has come.
    if (band_ < 0) return;
    uint8_t* out = &picture_.rgba[size_t(band_) * picture_.width * 4];
    for (size_t k = 0; k < counts_.size(); ++k) {
        const uint32_t n = std::max<uint32_t>(1, counts_[k]);
        // Adding n / 2 rounds to nearest. Edge cells hold fewer pixels, hence a count for each
        // column.
        for (int c = 0; c < 4; ++c) out[4 * k + c] = uint8_t((sums_[4 * k + c] + n / 2) / n);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    std::fill(counts_.begin(), counts_.end(), 0);
    band_ = -1;
}

Picture PictureRows::Take() {
    Flush();
    return std::move(picture_);
}

}  // namespace qv7pack
