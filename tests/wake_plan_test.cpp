// The wake plan against pictures that change on their own schedules: when a host following it
// wakes, and how late it shows each change.
#include "hosts/pacing/wake_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Followed {
    std::vector<uint64_t> wakes;
    uint64_t latest = 0;  // the most retraces a change waited to be shown
};

// A host that shows retrace 1 and then each retrace the plan wakes for, up to `until`; the
// screen changed at a wake when the picture changed at any retrace since the one before, and a
// key waits at the wakes in `keys`.
Followed Follow(const std::function<bool(uint64_t)>& changesAt, uint64_t until,
                const std::set<uint64_t>& keys = {}) {
    pacing::WakePlan plan;
    plan.Restart(0);
    Followed run;
    uint64_t last = 0;
    for (uint64_t wake = 1; wake <= until;) {
        bool changed = false;
        for (uint64_t n = last + 1; n <= wake; ++n) {
            if (!changesAt(n)) continue;
            changed = true;
            run.latest = std::max(run.latest, wake - n);
        }
        run.wakes.push_back(wake);
        last = wake;
        const uint64_t next = plan.Shown(wake, changed, keys.count(wake) > 0);
        EXPECT_GT(next, wake);
        wake = next;
    }
    return run;
}

size_t WakesAfter(const Followed& run, uint64_t n) {
    return size_t(
        std::count_if(run.wakes.begin(), run.wakes.end(), [&](uint64_t w) { return w > n; }));
}

TEST(WakePlanTest, AnAnimationIsShownOnTimeWithAWakeForEachFrame) {
    struct Case {
        std::string name;
        std::function<bool(uint64_t)> changesAt;
        size_t wakesInTheLast300;
    } cases[] = {
        // The intro: a frame every three retraces.
        {"every third retrace", [](uint64_t n) { return n % 3 == 0; }, 100},
        // Five equal frames of ten: the changes come three and then eighteen retraces apart.
        {"half of its frames alike", [](uint64_t n) { return n % 30 >= 15 && n % 3 == 0; }, 220},
        // A fade: every retrace.
        {"every retrace", [](uint64_t) { return true; }, 300},
    };
    for (const Case& c : cases) {
        const Followed run = Follow(c.changesAt, 600);
        EXPECT_EQ(run.latest, 0u) << c.name;
        EXPECT_LE(WakesAfter(run, 300), c.wakesInTheLast300) << c.name;
    }
}

// A picture that changes sooner than the gaps before it is shown late, by less than the
// longest sleep between frames.
TEST(WakePlanTest, AChangeSoonerThanTheFramesBeforeItIsShownLateByLessThanTheSleep) {
    const Followed run = Follow([](uint64_t n) { return (n < 100 && n % 6 == 0) || n == 98; }, 200);
    EXPECT_GT(run.latest, 0u);
    EXPECT_LT(run.latest, pacing::kLongestCadenceSleep);
}

// A still picture: a wake at each retrace for its first second, then sleeps that grow to the
// longest; a key waiting brings the next retrace at once.
TEST(WakePlanTest, AStillPictureSleepsLongerTheLongerItStandsAndAKeyWakesTheNextRetrace) {
    const auto still = [](uint64_t) { return false; };
    const Followed run = Follow(still, 1200);
    EXPECT_EQ(run.wakes[pacing::kStillRetraces - 1], pacing::kStillRetraces);
    EXPECT_LE(WakesAfter(run, 600), 600 / pacing::kLongestStillSleep + 1);
    const Followed keyed = Follow(still, 1200, {run.wakes[70]});
    const auto key = std::find(keyed.wakes.begin(), keyed.wakes.end(), run.wakes[70]);
    ASSERT_NE(key, keyed.wakes.end());
    EXPECT_EQ(*(key + 1), *key + 1);
    // What the key may change is shown on time, and the picture counts as still again from it.
    EXPECT_EQ(*(key + pacing::kStillRetraces), *key + pacing::kStillRetraces);
}

// A retrace due to be shown on time (a show's next key) ends any sleep before it.
TEST(WakePlanTest, ARetraceDueIsWokenForWhateverIsExpected) {
    pacing::WakePlan plan;
    plan.Restart(0);
    const uint64_t n = 10 * pacing::kStillRetraces;
    EXPECT_EQ(plan.Shown(n, false, false), n + pacing::kLongestStillSleep);
    EXPECT_EQ(plan.Shown(n + 1, false, false, n + 5), n + 5);
    EXPECT_EQ(plan.Shown(n + 2, false, false, n), n + 3);  // already past: the next retrace
}

}  // namespace
