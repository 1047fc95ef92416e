// The rows are cut into runs by dynamic programming: for each pixel and each palette colour,
// the least cost of the row up to there ending in a run of that colour, the cost being the
// difference from the source plus `lambda` for each run begun; a pixel of detail allows only
// its own entry. `lambda` is found by halving until the data fits; the palette (but for the
// exact colours) is then refined to the means of what its runs cover and the rows cut again.
#include "tools/pictures/simplify.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/messages/failure.h"
#include "tools/pictures/contrast.h"
#include "tools/pictures/pcx_encode.h"
#include "tools/pictures/quantise.h"

namespace qv7pack {

namespace {

// The colours of a simplified picture: enough for the runs to choose well, few enough that the
// frames, which share the title's palette, keep most of its entries. Exact colours given take
// their entries first, the detail's and the picture's share the rest.
constexpr int kColours = 64;
// The palette is only a start, refined to the runs afterwards: quantised quickly.
constexpr int kSeedSpeed = 8;
// The entries for the colours of the fine detail.
constexpr int kDetailColours = 32;
// What a pixel pays for a colour other than the one above it (summed over the components).
constexpr int kAlign = 12;
// The cost of a colour a pixel of detail may not take.
constexpr int32_t kBarred = int32_t(1) << 29;
// The largest run cost tried: beyond it every row is one run.
constexpr double kMaxRunCost = 1e5;

struct Cut {
    std::vector<uint8_t> indices;
    uint32_t bytes = 0;
    uint64_t error = 0;  // summed over components
    uint64_t runs = 0;
};

class RowCutter {
  public:
    explicit RowCutter(const Picture& source) : width_(source.width), height_(source.height) {
        rgb_.resize(size_t(width_) * height_ * 3);
        for (size_t i = 0; i < size_t(width_) * height_; ++i) {
            const std::array<uint8_t, 3> c = PixelColour(source, i);
            std::copy(c.begin(), c.end(), &rgb_[3 * i]);
        }
    }

    // The entry each pixel must take (-1: any).
    void SetForced(std::vector<int16_t> forced) { forced_ = std::move(forced); }

    // Takes the palette `pal8` of `colours` entries: every pixel's distance to each.
    void SetPalette(const std::vector<uint8_t>& pal8, int colours) {
        colours_ = colours;
        distance_.resize(size_t(width_) * height_ * size_t(colours));
        for (size_t i = 0; i < size_t(width_) * height_; ++i) {
            const uint8_t* p = &rgb_[3 * i];
            uint16_t* d = &distance_[i * size_t(colours)];
            for (int c = 0; c < colours; ++c) {
                const uint8_t* e = &pal8[3 * size_t(c)];
                d[c] =
                    uint16_t(std::abs(p[0] - e[0]) + std::abs(p[1] - e[1]) + std::abs(p[2] - e[2]));
            }
        }
    }

    // The rows cut with the palette at run cost `lambda`: every `step`-th row, from row 0.
    // Costs are whole numbers in quarters, so that the loop over the colours vectorises.
    Cut Run(double lambda, int step = 1) const {
        Cut cut;
        const int rows = (height_ + step - 1) / step;
        cut.indices.resize(size_t(width_) * size_t(rows));
        const int k = colours_;
        std::vector<int32_t> cost(static_cast<size_t>(k));
        std::vector<uint8_t> from(size_t(width_) * size_t(k));  // the colour before, at x
        const int32_t runCost = int32_t(std::lround(4 * std::min(lambda, kMaxRunCost)));
        const int32_t align = int32_t(4 * kAlign);
        for (int y = 0; y < height_; y += step) {
            const uint16_t* d = &distance_[size_t(y) * width_ * size_t(k)];
            // The row cut before, which a colour that differs from pays for: edges that line up
            // from row to row, not rows cut each their own way.
            const uint8_t* above =
                y >= step ? &cut.indices[size_t(y / step - 1) * width_] : nullptr;
            int32_t best = 0;
            int bestColour = 0;
            const int16_t* forced = forced_.empty() ? nullptr : &forced_[size_t(y) * width_];
            for (int c = 0; c < k; ++c) {
                cost[size_t(c)] =
                    runCost + 4 * d[c] + (above != nullptr && above[0] != c ? align : 0);
                from[size_t(c)] = uint8_t(c);
                if (cost[size_t(c)] < cost[size_t(bestColour)]) bestColour = c;
            }
            if (forced != nullptr && forced[0] >= 0) Bar(cost.data(), forced[0], bestColour);
            best = cost[size_t(bestColour)];
            int32_t* costs = cost.data();
            for (int x = 1; x < width_; ++x) {
                const uint16_t* dx = d + size_t(x) * size_t(k);
                uint8_t* came = &from[size_t(x) * size_t(k)];
                const int32_t begin = best + runCost;
                const int32_t alignAll = above != nullptr ? align : 0;
                const uint8_t before = uint8_t(bestColour);
                for (int c = 0; c < k; ++c) {
                    const int32_t stay = costs[c];
                    const bool keep = stay <= begin;
                    costs[c] = (keep ? stay : begin) + 4 * int32_t(dx[c]) + alignAll;
                    came[c] = keep ? uint8_t(c) : before;
                }
                if (above != nullptr) costs[above[x]] -= align;
                if (forced != nullptr && forced[x] >= 0) {
                    Bar(costs, forced[x], bestColour);
                    best = costs[bestColour];
                    continue;
                }
                int32_t least = costs[0];
                for (int c = 1; c < k; ++c) least = std::min(least, costs[c]);
                int colour = 0;
                while (costs[colour] != least) ++colour;
                best = least, bestColour = colour;
            }
            uint8_t* out = &cut.indices[size_t(y / step) * width_];
            int c = bestColour;
            for (int x = width_ - 1; x >= 0; --x) {
                out[x] = uint8_t(c);
                const int before = from[size_t(x) * size_t(k) + size_t(c)];
                if (before != c || x == 0) ++cut.runs;
                c = before;
            }
        }
        cut.bytes = PcxShortestData(cut.indices.data(), width_, rows);
        return cut;
    }

    // Each entry but the first `fixedFrom` on the mean of the pixels its runs cover, as the
    // DAC can show it.
    void Refine(const Cut& cut, std::vector<uint8_t>& pal8, int colours, int fixedFrom) const {
        std::vector<uint64_t> sum(size_t(colours) * 3, 0), count(size_t(colours), 0);
        for (size_t i = 0; i < cut.indices.size(); ++i) {
            const size_t e = cut.indices[i];
            for (int c = 0; c < 3; ++c) sum[3 * e + c] += rgb_[3 * i + c];
            ++count[e];
        }
        for (int e = 0; e < std::min(colours, fixedFrom); ++e) {
            if (count[size_t(e)] == 0) continue;
            for (int c = 0; c < 3; ++c) {
                pal8[3 * size_t(e) + c] = NearestShown(
                    uint8_t((sum[3 * size_t(e) + c] + count[size_t(e)] / 2) / count[size_t(e)]));
            }
        }
    }

    uint64_t Error(const Cut& cut, const std::vector<uint8_t>& pal8) const {
        uint64_t error = 0;
        for (size_t i = 0; i < cut.indices.size(); ++i) {
            const uint8_t* e = &pal8[3 * size_t(cut.indices[i])];
            for (int c = 0; c < 3; ++c) error += uint64_t(std::abs(Shown(e[c]) - rgb_[3 * i + c]));
        }
        return error;
    }

    size_t pixels() const { return size_t(width_) * height_; }

  private:
    // Only `colour` left open to a pixel of detail.
    void Bar(int32_t* costs, int colour, int& bestColour) const {
        for (int c = 0; c < colours_; ++c) {
            if (c != colour) costs[c] = kBarred;
        }
        bestColour = colour;
    }

    int width_, height_;
    int colours_ = 0;
    std::vector<int16_t> forced_;
    std::vector<uint8_t> rgb_;
    std::vector<uint16_t> distance_;
};

// The least run cost at which the rows fit `room`: found by `halvings` halvings between bounds
// on every fourth row, then raised by steps until the whole picture fits. `lambda` is where the
// search begins (its lower bound `spread` times less) and, afterwards, where it ended.
Cut FitRuns(const RowCutter& cutter, uint32_t room, double& lambda, int halvings = 7,
            double spread = 2) {
    constexpr int kStep = 4;
    const uint32_t sampleRoom = room / kStep;
    double low = lambda / spread, high = lambda;
    while (cutter.Run(high, kStep).bytes > sampleRoom && high < kMaxRunCost) low = high, high *= 2;
    for (int i = 0; i < halvings; ++i) {
        const double mid = (low + high) / 2;
        (cutter.Run(mid, kStep).bytes <= sampleRoom ? high : low) = mid;
    }
    Cut cut = cutter.Run(high);
    for (int i = 0; i < 8 && cut.bytes > room; ++i) {
        high *= 1.0 + 0.5 * (double(cut.bytes) / room - 1) + 0.01;
        cut = cutter.Run(high);
    }
    if (cut.bytes > room && high < kMaxRunCost) {
        // Detail kept as it is makes the data shrink slowly with the run cost: halved (in
        // proportion) between this cost and the largest, if that fits.
        Cut longest = cutter.Run(kMaxRunCost);
        if (longest.bytes <= room) {
            double fails = high, fits = kMaxRunCost;
            cut = std::move(longest);
            for (int i = 0; i < 10; ++i) {
                const double mid = std::sqrt(fails * fits);
                Cut tried = cutter.Run(mid);
                if (tried.bytes <= room) {
                    fits = mid, cut = std::move(tried);
                } else {
                    fails = mid;
                }
            }
            high = fits;
        }
    }
    lambda = high;
    return cut;
}

}  // namespace

std::vector<uint8_t> CutIntoRuns(const Picture& source, const std::vector<uint8_t>& pal8,
                                 int colours, uint32_t room) {
    RowCutter cutter(AsTrueColour(source));
    cutter.SetPalette(pal8, colours);
    // A small run cost first: the picture is meant to stay close to how it was mapped.
    double lambda = 1;
    Cut cut = FitRuns(cutter, room, lambda);
    if (cut.bytes > room) return {};
    return std::move(cut.indices);
}

Simplified SimplifyToFit(const Picture& given, uint32_t room, const std::vector<uint8_t>& exact) {
    const Picture source = AsTrueColour(given);
    const size_t pixels = size_t(source.width) * source.height;
    RowCutter cutter(source);
    Simplified best;
    best.detail = FindDetail(source, exact, room / 4 * 3);
    const std::vector<uint8_t>& mask = best.detail.mask;

    // The palette: the picture's colours, then the detail's, then the exact colours.
    std::vector<uint8_t> exactColours;
    for (size_t i = 0; i < pixels && !exact.empty(); ++i) {
        if (!exact[i]) continue;
        const uint8_t* c = &source.rgba[4 * i];
        size_t e = 0;
        while (e < exactColours.size() && !std::equal(c, c + 3, &exactColours[e])) e += 3;
        if (e == exactColours.size()) exactColours.insert(exactColours.end(), c, c + 3);
    }
    const int left = 256 - int(exactColours.size() / 3);
    const int detailColours = std::min(kDetailColours, left / 3);
    Quantiser quantiser(source, {}, std::min(kColours, left - detailColours), kSeedSpeed);
    std::vector<uint8_t> pal8 = quantiser.Map(0).pal8;
    for (uint8_t& c : pal8) c = NearestShown(c);
    Picture detailPixels;
    detailPixels.path = source.path;
    for (size_t i = 0; i < pixels; ++i) {
        if (!mask[i] || (!exact.empty() && exact[i])) continue;
        detailPixels.rgba.insert(detailPixels.rgba.end(), &source.rgba[4 * i],
                                 &source.rgba[4 * i + 4]);
    }
    const int detailFrom = int(pal8.size() / 3);
    if (!detailPixels.rgba.empty() && detailColours > 0) {
        detailPixels.width = int(detailPixels.rgba.size() / 4), detailPixels.height = 1;
        Quantiser detailQuantiser(detailPixels, {}, detailColours, kSeedSpeed);
        for (uint8_t c : detailQuantiser.Map(0).pal8) pal8.push_back(NearestShown(c));
    }
    const int exactFrom = int(pal8.size() / 3);
    pal8.insert(pal8.end(), exactColours.begin(), exactColours.end());
    best.colours = int(pal8.size() / 3);
    if (best.colours > 256) {
        Fail(source.path + ": internal error: " + std::to_string(best.colours) + " colours kept");
    }
    std::vector<int16_t> forced(pixels, -1);
    for (size_t i = 0; i < pixels && !exact.empty(); ++i) {
        if (!exact[i]) continue;
        const uint8_t* c = &source.rgba[4 * i];
        int e = exactFrom;
        while (!std::equal(c, c + 3, &pal8[3 * size_t(e)])) ++e;
        forced[i] = int16_t(e);
    }
    for (size_t i = 0; i < pixels; ++i) {
        if (!mask[i] || forced[i] >= 0) continue;
        const uint8_t* c = &source.rgba[4 * i];
        int nearest = detailFrom, least = 1 << 30;
        for (int e = detailFrom; e < exactFrom; ++e) {
            const uint8_t* p = &pal8[3 * size_t(e)];
            const int d = std::abs(c[0] - p[0]) + std::abs(c[1] - p[1]) + std::abs(c[2] - p[2]);
            if (d < least) least = d, nearest = e;
        }
        forced[i] = int16_t(nearest);
    }
    cutter.SetForced(std::move(forced));

    // Half the bytes of runs of the whole row's width: where a busy picture's search begins.
    double lambda = 200;
    Cut cut;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass > 0) cutter.Refine(cut, pal8, best.colours, exactFrom);
        cutter.SetPalette(pal8, best.colours);
        // Once refined, the palette moves the fitting run cost only a little.
        Cut again =
            pass == 0 ? FitRuns(cutter, room, lambda) : FitRuns(cutter, room, lambda, 4, 1.3);
        if (again.bytes > room) {
            if (pass == 0) best.leastBytes = cutter.Run(kMaxRunCost).bytes;
            break;
        }
        cut = std::move(again);
    }
    best.fits = !cut.indices.empty();
    if (!best.fits) return best;
    cut.error = cutter.Error(cut, pal8);
    best.picture.path = source.path;
    best.picture.width = source.width;
    best.picture.height = source.height;
    best.picture.rgba.resize(pixels * 4);
    std::vector<bool> used(size_t(best.colours), false);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* e = &pal8[3 * size_t(cut.indices[i])];
        used[cut.indices[i]] = true;
        uint8_t* p = &best.picture.rgba[4 * i];
        p[0] = e[0], p[1] = e[1], p[2] = e[2], p[3] = 0xFF;
    }
    best.colours = int(std::count(used.begin(), used.end(), true));
    best.bytes = cut.bytes;
    best.error = double(cut.error) / double(3 * pixels);
    best.runLength = double(pixels) / double(cut.runs);
    return best;
}

}  // namespace qv7pack
