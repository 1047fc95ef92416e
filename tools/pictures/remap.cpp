// Nearest-colour mapping with a cache of colours already looked up.
#include "tools/pictures/remap.h"

#include <algorithm>
#include <unordered_map>

namespace qv7pack {

namespace {

// Distance with the usual weights for red, green and blue.
int Distance(int r, int g, int b, const uint8_t* entry) {
    const int dr = r - entry[0], dg = g - entry[1], db = b - entry[2];
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// The entries are searched in order of green outwards from the colour's own green, and the
// search stops where the green difference alone is more than the best distance: the same
// entry as a search of all of them, the lowest index among equally near ones.
class Nearest {
  public:
    explicit Nearest(const uint8_t* pal8) : pal8_(pal8) {
        for (int i = 0; i < 256; ++i) byGreen_[i] = uint8_t(i);
        std::stable_sort(byGreen_, byGreen_ + 256,
                         [&](uint8_t a, uint8_t b) { return pal8[3 * a + 1] < pal8[3 * b + 1]; });
    }
    uint8_t operator()(int r, int g, int b) {
        const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        const auto found = cache_.find(key);
        if (found != cache_.end()) return found->second;
        const int start =
            int(std::lower_bound(byGreen_, byGreen_ + 256, g,
                                 [&](uint8_t e, int green) { return pal8_[3 * e + 1] < green; }) -
                byGreen_);
        int best = 256, bestDistance = 1 << 30;
        auto consider = [&](int e) {
            const int d = Distance(r, g, b, pal8_ + 3 * e);
            if (d < bestDistance || (d == bestDistance && e < best)) best = e, bestDistance = d;
        };
        for (int up = start, down = start - 1; up < 256 || down >= 0;) {
            const int gUp = up < 256 ? pal8_[3 * byGreen_[up] + 1] - g : 1 << 15;
            const int gDown = down >= 0 ? g - pal8_[3 * byGreen_[down] + 1] : 1 << 15;
            const int dg = std::min(gUp, gDown);
            if (4 * dg * dg > bestDistance) break;
            if (gUp <= gDown) {
                consider(byGreen_[up++]);
            } else {
                consider(byGreen_[down--]);
            }
        }
        cache_.emplace(key, uint8_t(best));
        return uint8_t(best);
    }

  private:
    const uint8_t* pal8_;
    uint8_t byGreen_[256];
    std::unordered_map<uint32_t, uint8_t> cache_;
};

}  // namespace

std::vector<uint8_t> MapOntoPalette(const Picture& picture, const uint8_t* pal8) {
    Nearest nearest(pal8);
    const int w = picture.width, h = picture.height;
    std::vector<uint8_t> out(size_t(w) * h);
    if (picture.indexed) {
        uint8_t entry[256];
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = &picture.pal8[3 * i];
            entry[i] = nearest(c[0], c[1], c[2]);
        }
        for (size_t i = 0; i < out.size(); ++i) out[i] = entry[picture.pixels[i]];
        return out;
    }
    // Error of the row being mapped and of the next, three components per pixel, with a spare
    // pixel at each end.
    std::vector<int> here(size_t(w + 2) * 3, 0), below(size_t(w + 2) * 3, 0);
    for (int y = 0; y < h; ++y) {
        std::fill(below.begin(), below.end(), 0);
        for (int x = 0; x < w; ++x) {
            const uint8_t* source = &picture.rgba[(size_t(y) * w + x) * 4];
            int want[3];
            for (int c = 0; c < 3; ++c) {
                want[c] = std::clamp(source[c] + here[size_t(x + 1) * 3 + c] / 16, 0, 255);
            }
            const uint8_t index = nearest(want[0], want[1], want[2]);
            out[size_t(y) * w + x] = index;
            for (int c = 0; c < 3; ++c) {
                const int error = want[c] - pal8[3 * index + c];
                here[size_t(x + 2) * 3 + c] += error * 7;
                below[size_t(x) * 3 + c] += error * 3;
                below[size_t(x + 1) * 3 + c] += error * 5;
                below[size_t(x + 2) * 3 + c] += error;
            }
        }
        std::swap(here, below);
    }
    return out;
}

}  // namespace qv7pack
