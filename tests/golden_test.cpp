// Golden screens of the default demo: any change to what people see shows up as a reviewed diff
// of tests/golden_screens.tsv. QV7_UPDATE_GOLDEN=1 rewrites the table from the current build
// instead of comparing; a screen that differs is written as SCENE.png into golden_failures/ of
// the build, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "golden_table.h"
#include "support.h"

namespace {

TEST(GoldenScreens, DefaultDemoLooksAsReviewed) {
    golden::CheckScreens({testsupport::HeadlessPath()}, QV7_DEMO_DIR,
                         std::getenv("QV7_UPDATE_GOLDEN") != nullptr);
}

}  // namespace
