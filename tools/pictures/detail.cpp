// Detail is found by the spread of lightness around each pixel; the boxes where detail gave way
// are the cells of 32x32 pixels in which a sixteenth or more was let-go detail, joined where
// they share an edge.
#include "tools/pictures/detail.h"

#include <algorithm>

#include "tools/pictures/pcx_encode.h"

namespace qv7pack {

namespace {

// Marks the pixels worth keeping, measures what they cost and tells what the cost forced out.
// FindDetail takes the picture through Lightness and Spread and cuts the spread at a threshold
// into a mask, which DetailBytes prices; the threshold rises until the price fits the budget or
// the limit is reached. Pixels lost to a raised threshold go to GaveWay, which gathers them into
// boxes on a grid of cells. The picture's rgba must be filled, since lightness and cost are both
// read from it.
constexpr int kContrastStep = 16;
constexpr int kCell = 32;
// A cell counts from 1024 / 16 = 64 pixels let go; cells cut short by the picture's edge need the
// same 64.
constexpr int kCellShare = 16;  // of a cell's pixels, let go, for it to count

// Lightness 0 to 255 (Rec. 601 weights) of each pixel.
std::vector<uint8_t> Lightness(const Picture& p) {
    std::vector<uint8_t> y(size_t(p.width) * p.height);
    for (size_t i = 0; i < y.size(); ++i) {
        const uint8_t* c = &p.rgba[4 * i];
        // The weights add up to 1000, so white gives exactly 255 and the 500 rounds to nearest.
        y[i] = uint8_t((299 * c[0] + 587 * c[1] + 114 * c[2] + 500) / 1000);
    }
    return y;
}

// The spread of lightness (largest less smallest) over each pixel's 3x3 neighbourhood.
std::vector<uint8_t> Spread(const std::vector<uint8_t>& y, int width, int height) {
    // Works in two passes, the extremes along each row and then those across neighbouring rows,
    // which together cover the 3x3 square. At the picture's edges the square shrinks to the pixels
    // that exist.
    std::vector<uint8_t> rowMax(y.size()), rowMin(y.size()), spread(y.size());
    for (int r = 0; r < height; ++r) {
        const uint8_t* in = &y[size_t(r) * width];
        for (int x = 0; x < width; ++x) {
            const int a = std::max(0, x - 1), b = std::min(width - 1, x + 1);
            uint8_t hi = in[a], lo = in[a];
            for (int k = a + 1; k <= b; ++k) hi = std::max(hi, in[k]), lo = std::min(lo, in[k]);
            rowMax[size_t(r) * width + x] = hi, rowMin[size_t(r) * width + x] = lo;
        }
    }
    for (int r = 0; r < height; ++r) {
        const int a = std::max(0, r - 1), b = std::min(height - 1, r + 1);
        for (int x = 0; x < width; ++x) {
            uint8_t hi = 0, lo = 255;
            for (int k = a; k <= b; ++k) {
                hi = std::max(hi, rowMax[size_t(k) * width + x]);
                lo = std::min(lo, rowMin[size_t(k) * width + x]);
            }
            spread[size_t(r) * width + x] = uint8_t(hi - lo);
        }
    }
    return spread;
}

// The cells dense with let-go detail, joined into boxes where they share an edge, the largest
// first.
std::vector<Box> GaveWay(const std::vector<uint8_t>& letGo, int width, int height) {
    // Rounded up so that a partial cell at the edge is kept: a width of 100 makes 4 columns.
    const int cw = (width + kCell - 1) / kCell, ch = (height + kCell - 1) / kCell;
    std::vector<int> count(size_t(cw) * ch, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Adding works as counting because letGo holds only 0 and 1.
            count[size_t(y / kCell) * cw + x / kCell] += letGo[size_t(y) * width + x];
        }
    }
    std::vector<uint8_t> cell(count.size());
    // A cell is 0 when too sparse, 1 when dense and not yet visited, and 2 once it belongs to a
    // box.
    for (size_t i = 0; i < count.size(); ++i) cell[i] = count[i] * kCellShare >= kCell * kCell;
    std::vector<Box> boxes;
    std::vector<int> stack;
    for (int start = 0; start < cw * ch; ++start) {
        if (cell[size_t(start)] != 1) continue;
        // Starts inside out, so the first cell sets all four sides.
        Box box{width, height, 0, 0};
        stack.push_back(start);
        cell[size_t(start)] = 2;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int cx = at % cw, cy = at / cw;
            box.left = std::min(box.left, cx * kCell), box.top = std::min(box.top, cy * kCell);
            // Edges are inclusive and cut to the picture: at width 100, column 3 ends at 99, not
            // 127.
            box.right = std::max(box.right, std::min(width, (cx + 1) * kCell) - 1);
            box.bottom = std::max(box.bottom, std::min(height, (cy + 1) * kCell) - 1);
            static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : kSteps) {
                const int nx = cx + step[0], ny = cy + step[1];
                if (nx < 0 || ny < 0 || nx >= cw || ny >= ch) continue;
                const size_t n = size_t(ny) * cw + nx;
                // Marked when pushed rather than when popped, so no cell is on the stack twice.
                if (cell[n] == 1) cell[n] = 2, stack.push_back(int(n));
            }
        }
        boxes.push_back(box);
    }
    auto area = [](const Box& b) { return (b.right - b.left + 1) * (b.bottom - b.top + 1); };
    std::stable_sort(boxes.begin(), boxes.end(),
                     [&](const Box& a, const Box& b) { return area(a) > area(b); });
    return boxes;
}

}  // namespace

std::string DescribeBox(const Box& box) {
    return "x " + std::to_string(box.left) + "-" + std::to_string(box.right) + ", y " +
           std::to_string(box.top) + "-" + std::to_string(box.bottom);
}

uint32_t DetailBytes(const Picture& picture, const std::vector<uint8_t>& mask) {
    std::vector<uint8_t> indices(mask.size());
    for (int y = 0; y < picture.height; ++y) {
        uint8_t run = 0;
        bool begun = false;
        for (int x = 0; x < picture.width; ++x) {
            const size_t i = size_t(y) * picture.width + x;
            if (mask[i]) {
                const uint8_t* c = &picture.rgba[4 * i];
                // The top 2 bits of each channel form an index from 0 to 63: (255, 128, 0) gives 3
                // * 16 + 2 * 4 + 0 = 56.
                run = uint8_t((c[0] >> 6) << 4 | (c[1] >> 6) << 2 | (c[2] >> 6));
                if (!begun) {
                    // Pixels before the row's first kept one take its colour too, so they add no
                    // run of their own. A row with none kept stays 0.
                    std::fill(&indices[size_t(y) * picture.width], &indices[i], run);
                    begun = true;
                }
            }
            indices[i] = run;
        }
    }
    return PcxShortestData(indices.data(), picture.width, picture.height);
}

Detail FindDetail(const Picture& picture, const std::vector<uint8_t>& exact, uint32_t budget) {
    const std::vector<uint8_t> spread = Spread(Lightness(picture), picture.width, picture.height);
    Detail detail;
    detail.mask.resize(spread.size());
    // Tries 128, 144, 160, 176 and 192 at most. The last is accepted even over budget, so a caller
    // has to compare `bytes` with the budget itself.
    for (int contrast = kDetailContrast;; contrast += kContrastStep) {
        for (size_t i = 0; i < spread.size(); ++i) {
            detail.mask[i] = spread[i] >= contrast || (!exact.empty() && exact[i]);
        }
        detail.contrast = contrast;
        detail.bytes = DetailBytes(picture, detail.mask);
        if (detail.bytes <= budget || contrast >= kMostContrastLetGo) break;
    }
    detail.pixels = size_t(std::count(detail.mask.begin(), detail.mask.end(), 1));
    if (detail.contrast > kDetailContrast) {
        std::vector<uint8_t> letGo(spread.size());
        for (size_t i = 0; i < spread.size(); ++i) {
            // Pixels set in `exact` are in the mask at any threshold, so they are not told as let
            // go.
            letGo[i] = spread[i] >= kDetailContrast && !detail.mask[i];
        }
        detail.gaveWay = GaveWay(letGo, picture.width, picture.height);
    }
    return detail;
}

}  // namespace qv7pack
