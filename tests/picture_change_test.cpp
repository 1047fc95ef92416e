// The rectangle of a picture that changed, against one found by looking at every pixel.
#include "shared/changes/picture_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // x, y of each pixel that differs
    std::vector<int> unmarked;                 // rows the watch says are alike
    changes::Box expected;
};

TEST(PictureChange, ChangedBoxHoldsEveryDifferingPixelOfTheRowsLookedAt) {
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"one pixel", {{5, 7}}, {}, {5, 7, 1, 1}},
        {"the corners", {{0, 0}, {639, 479}}, {}, {0, 0, 640, 480}},
        // Later rows inside the ends found so far, then beyond each end by one pixel.
        {"rows widening",
         {{300, 10}, {310, 10}, {305, 11}, {299, 12}, {311, 13}, {300, 14}},
         {},
         {299, 10, 13, 5}},
        {"a wide row under narrow ones", {{320, 50}, {10, 60}, {630, 60}}, {}, {10, 50, 621, 11}},
        {"a row the watch passes over", {{100, 20}, {5, 21}, {100, 22}}, {21}, {100, 20, 1, 3}},
    };
    std::vector<uint8_t> before(kWidth * kHeight, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> now = before;
        for (const auto& [x, y] : c.changed) now[size_t(y) * kWidth + size_t(x)] = 9;
        bool rows[kHeight];
        std::fill(rows, rows + kHeight, true);
        for (int y : c.unmarked) rows[y] = false;
        const changes::Box box =
            changes::ChangedBox(before.data(), now.data(), c.unmarked.empty() ? nullptr : rows);
        EXPECT_EQ(box.x, c.expected.x);
        EXPECT_EQ(box.y, c.expected.y);
        EXPECT_EQ(box.w, c.expected.w);
        EXPECT_EQ(box.h, c.expected.h);
    }
}

}  // namespace
