// Separable resampling: for each output column (then row), the source positions it takes and
// their weights.
#include "tools/pictures/resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/messages/failure.h"

namespace qv7pack {

namespace {

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Output pixel i of a line scaled by `scale` and shifted by `offset` scaled pixels.
struct Tap {
    // The weights belong to consecutive source positions starting here, so a tap covers `first` to
    // `first + weights.size() - 1`.
    int first = 0;
    std::vector<float> weights;
};

// Makes one tap for each of `count` output pixels. Below scale 1 a tap averages the source
// interval the pixel covers; from 1 up it blends the two nearest source pixels. `sourceLength`
// must be at least 1, or the clamps have no valid range.
std::vector<Tap> Taps(int sourceLength, double scale, int offset, int count) {
    std::vector<Tap> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Tap& tap = taps[size_t(i)];
        if (scale < 1) {
            // The source interval the output pixel covers, each source pixel by its share.
            const double from = (i + offset) / scale, to = (i + offset + 1) / scale;
            // At scale 0.4 and offset 0, pixel 0 covers 0 to 2.5: `first` is 0, `last` is 2, and
            // the weights are 0.4, 0.4 and 0.2.
            tap.first = std::clamp(int(std::floor(from)), 0, sourceLength - 1);
            // The end of the interval is exclusive, so an end of exactly 4 makes 3 the last pixel.
            // The lower bound `tap.first` ensures at least one weight.
            const int last = std::clamp(int(std::ceil(to)) - 1, tap.first, sourceLength - 1);
            for (int s = tap.first; s <= last; ++s) {
                const double cover = std::min<double>(to, s + 1) - std::max<double>(from, s);
                tap.weights.push_back(float(std::max(0.0, cover) * scale));
            }
        } else {
            // Positions are taken at pixel centres, hence the two halves. At scale 2, pixel 1 has
            // its centre at 0.25 and weights 0.75 and 0.25. At scale 1 the centre is a whole
            // number and `t` is 0, so pixels are copied unchanged.
            const double centre = (i + offset + 0.5) / scale - 0.5;
            const int left = int(std::floor(centre));
            const float t = float(centre - left);
            tap.first = std::clamp(left, 0, sourceLength - 1);
            const int right = std::clamp(left + 1, 0, sourceLength - 1);
            // At the borders both neighbours clamp to the same pixel, which then takes the whole
            // weight.
            if (right == tap.first) {
                tap.weights = {1.0f};
            } else {
                tap.weights = {1 - t, t};
            }
        }
        // Weights are brought to a sum of 1, since an interval cut off at the picture's end would
        // otherwise give too dark a pixel.
        float sum = 0;
        for (float w : tap.weights) sum += w;
        for (float& w : tap.weights) w /= sum;
    }
    return taps;
}

// Computes only the `width` x `height` window that starts at the offsets within the scaled
// picture; the offsets count scaled pixels, not source ones.
Picture Resample(const Picture& p, double scale, int offsetX, int offsetY, int width, int height) {
    Picture out;
    out.path = p.path;
    out.width = width;
    out.height = height;
    if (p.indexed) {
        out.indexed = true;
        out.pal8 = p.pal8;
        out.alpha = p.alpha;
        out.paletteEntries = p.paletteEntries;
        out.pixels.resize(size_t(width) * height);
        for (int y = 0; y < height; ++y) {
            // Indices cannot be averaged, so the source pixel under the output pixel's centre is
            // taken: at scale 2, row 3 gives 3.5 / 2 = 1.75, so row 1. The minimum keeps rounding
            // from passing the last row.
            const int sy = std::min(p.height - 1, int((y + offsetY + 0.5) / scale));
            for (int x = 0; x < width; ++x) {
                const int sx = std::min(p.width - 1, int((x + offsetX + 0.5) / scale));
                out.pixels[size_t(y) * width + x] = p.pixels[size_t(sy) * p.width + sx];
            }
        }
        return out;
    }
    const std::vector<Tap> across = Taps(p.width, scale, offsetX, width);
    const std::vector<Tap> down = Taps(p.height, scale, offsetY, height);
    // Columns first, into rows of floats, for the source rows that the output takes.
    int rowFrom = p.height, rowTo = 0;
    for (const Tap& t : down) {
        rowFrom = std::min(rowFrom, t.first);
        rowTo = std::max(rowTo, t.first + int(t.weights.size()));
    }
    // Row 0 here is source row `rowFrom`, which both passes subtract. Values stay floats so that
    // rounding happens once, after the second pass.
    std::vector<float> rows(size_t(rowTo - rowFrom) * width * 3, 0);
    for (int y = rowFrom; y < rowTo; ++y) {
        const uint8_t* source = &p.rgba[size_t(y) * p.width * 4];
        float* row = &rows[size_t(y - rowFrom) * width * 3];
        for (int x = 0; x < width; ++x) {
            const Tap& t = across[size_t(x)];
            float sum[3] = {0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const uint8_t* s = source + size_t(t.first + int(k)) * 4;
                for (int c = 0; c < 3; ++c) sum[c] += t.weights[k] * s[c];
            }
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = sum[c];
        }
    }
    out.rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const Tap& t = down[size_t(y)];
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* s = &rows[(size_t(t.first + int(k) - rowFrom) * width + x) * 3];
                for (int c = 0; c < 3; ++c) sum[c] += t.weights[k] * s[c];
            }
            uint8_t* o = &out.rgba[(size_t(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) o[c] = uint8_t(std::clamp(std::lround(sum[c]), 0L, 255L));
            o[3] = 0xFF;
        }
    }
    return out;
}

}  // namespace

Picture ToSize(const Picture& picture, int width, int height, bool crop, std::string& note) {
    note.clear();
    // The size the file declares: the reader may have kept less of it (its middle for --crop,
    // or averaged down).
    const int fileWidth = picture.fileWidth != 0 ? picture.fileWidth : picture.width;
    const int fileHeight = picture.fileHeight != 0 ? picture.fileHeight : picture.height;
    // The file's size must match too: a picture already reduced to the right size on reading still
    // needs a note.
    if (picture.width == width && picture.height == height && fileWidth == width &&
        fileHeight == height) {
        return picture;
    }
    const std::string had = Size(fileWidth, fileHeight);
    if (crop) {
        if (picture.width < width || picture.height < height) {
            Fail(picture.path + ": " + had + " pixels, smaller than the " + Size(width, height) +
                 " it must have, so --crop cannot cut it out; without --crop it is scaled");
        }
        note = had + " pixels, its middle " + Size(width, height) + " taken (--crop)";
        // The pixels are already the wanted middle; clearing the file size makes the result count
        // by its own size from here on.
        if (picture.width == width && picture.height == height) {
            Picture out = picture;
            out.fileWidth = out.fileHeight = 0;
            return out;
        }
        // An odd excess loses its extra pixel on the right or bottom: 11 columns cut to 8 start at
        // column 1.
        return Resample(picture, 1, (picture.width - width) / 2, (picture.height - height) / 2,
                        width, height);
    }
    // Scaled to cover the size, its proportions kept; the overflow cut evenly.
    auto scaled = [&](int w, int h, int& scaledWidth, int& scaledHeight) {
        // The larger ratio covers both sides: 400x300 for 320x200 gives 0.8 and 320x240, so 20
        // rows go at top and bottom.
        const double scale = std::max(double(width) / w, double(height) / h);
        // Never less than the target, so the offsets computed from it cannot be negative.
        scaledWidth = std::max(width, int(std::lround(w * scale)));
        scaledHeight = std::max(height, int(std::lround(h * scale)));
        return scale;
    };
    int scaledWidth = 0, scaledHeight = 0;
    // The note speaks of the file's size, so it is built before the second call overwrites these
    // variables with the kept pixels' scaled size.
    scaled(fileWidth, fileHeight, scaledWidth, scaledHeight);
    note = had + " pixels scaled to " + Size(scaledWidth, scaledHeight);
    if (scaledWidth != width || scaledHeight != height) {
        note += ", its middle " + Size(width, height) + " taken";
    }
    note += picture.indexed ? " (nearest pixel, its palette kept)" : "";
    const double scale = scaled(picture.width, picture.height, scaledWidth, scaledHeight);
    Picture out = Resample(picture, scale, (scaledWidth - width) / 2, (scaledHeight - height) / 2,
                           width, height);
    out.fileWidth = out.fileHeight = 0;
    return out;
}

}  // namespace qv7pack
