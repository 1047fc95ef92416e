// The rectangle of a picture that changed: whole rows compared first, then, in each row that
// differs, what lies beyond the rectangle's left and right ends so far.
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
        // Only a difference beyond the ends found so far (none at first) moves them: the bytes
        // beyond each end are compared whole, and searched one by one only where they differ.
        if (std::memcmp(a, b, size_t(left)) != 0) {
            int l = 0;
            while (a[l] == b[l]) ++l;
            left = std::min(left, l);
        }
        if (std::memcmp(a + right + 1, b + right + 1, size_t(kWidth - 1 - right)) != 0) {
            int r = kWidth - 1;
            while (a[r] == b[r]) --r;
            right = std::max(right, r);
        }
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace changes
