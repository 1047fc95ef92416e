// Reading and comparing the headless host's screen dumps.
#include "dumps.h"

#include "support.h"

namespace testsupport {

std::string DumpName(int n) {
    return std::string("d").append(std::to_string(n));
}

// A wrong size fails the test without stopping it: the dump still comes back, its vectors short or
// overlong, so a caller must check both sizes before indexing.
Dump ReadDump(const std::filesystem::path& file) {
    const std::vector<uint8_t> bytes = ReadFile(file);
    EXPECT_EQ(bytes.size(), kPictureBytes + kDacBytes) << file;
    Dump d;
    d.pixels.assign(bytes.begin(), bytes.begin() + std::min(bytes.size(), kPictureBytes));
    // Exactly 307,200 bytes or fewer leave dac empty.
    if (bytes.size() > kPictureBytes) d.dac.assign(bytes.begin() + kPictureBytes, bytes.end());
    return d;
}

testing::AssertionResult SamePicture(const std::vector<uint8_t>& got,
                                     const std::vector<uint8_t>& want) {
    // The loop below indexes want by got's length, so unequal sizes must end here.
    if (got.size() != want.size())
        return testing::AssertionFailure() << "size " << got.size() << ", want " << want.size();
    size_t first = got.size(), count = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        // The count is zero only at the first mismatch, so first keeps the lowest index.
        if (count++ == 0) first = i;
    }
    if (count == 0) return testing::AssertionSuccess();
    // Index 1285 reads as (5, 2); int() prints the bytes as numbers, not characters.
    return testing::AssertionFailure()
           << count << " pixels differ, first at (" << first % 640 << ", " << first / 640
           << "): " << int(got[first]) << ", want " << int(want[first]);
}

}  // namespace testsupport
