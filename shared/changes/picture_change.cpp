// The rectangle of a picture that changed: whole rows compared first, then, in each row that
// differs, what lies beyond the rectangle's left and right ends so far.
#include "shared/changes/picture_change.h"

#include <algorithm>
#include <cstring>

namespace changes {

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Whether the `n` bytes at `a` and `b` are alike. The web's memcmp compares at most four bytes
// a step: there they are compared 32 at a time, as four 64-bit words (wasm's widest scalar; its
// SIMD is left out so that phones without it still run the page), the rest one at a time.
bool Alike(const uint8_t* a, const uint8_t* b, size_t n) {
#ifdef __EMSCRIPTEN__
    uint64_t differ = 0;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t x[4], y[4];
        std::memcpy(x, a + i, sizeof x);
        std::memcpy(y, b + i, sizeof y);
        differ |= (x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]);
    }
    for (; i < n; ++i) differ |= uint64_t(a[i] ^ b[i]);
    return differ == 0;
#else
    return std::memcmp(a, b, n) == 0;
#endif
}

}  // namespace

Box ChangedBox(const uint8_t* before, const uint8_t* now, const bool* rows) {
    int top = kHeight, bottom = -1, left = kWidth, right = -1;
    for (int y = 0; y < kHeight; ++y) {
        if (rows && !rows[y]) continue;
        const uint8_t* a = before + y * kWidth;
        const uint8_t* b = now + y * kWidth;
        if (Alike(a, b, kWidth)) continue;
        if (top == kHeight) top = y;
        bottom = y;
        // Only a difference beyond the ends found so far (none at first) moves them: the bytes
        // beyond each end are compared whole, and searched one by one only where they differ.
        if (!Alike(a, b, size_t(left))) {
            int l = 0;
            while (a[l] == b[l]) ++l;
            left = std::min(left, l);
        }
        if (!Alike(a + right + 1, b + right + 1, size_t(kWidth - 1 - right))) {
            int r = kWidth - 1;
            while (a[r] == b[r]) --r;
            right = std::max(right, r);
        }
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace changes
