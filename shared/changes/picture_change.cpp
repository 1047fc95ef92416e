// The rectangle of a picture that changed: whole rows compared first, then the two ends of each
// row that differs.
#include "shared/changes/picture_change.h"

#include <algorithm>
#include <cstring>

namespace changes {

namespace {
constexpr int kWidth = 640, kHeight = 480;
}

Box ChangedBox(const uint8_t* before, const uint8_t* now, const bool* rows) {
    int top = kHeight, bottom = -1, left = kWidth, right = -1;
    for (int y = 0; y < kHeight; ++y) {
        if (rows && !rows[y]) continue;
        const uint8_t* a = before + y * kWidth;
        const uint8_t* b = now + y * kWidth;
        if (std::memcmp(a, b, kWidth) == 0) continue;
        if (top == kHeight) top = y;
        bottom = y;
        int l = 0, r = kWidth - 1;
        while (a[l] == b[l]) ++l;
        while (a[r] == b[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace changes
