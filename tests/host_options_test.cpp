// The values the hosts' options share: the PC's memory in megabytes and plain numbers.
#include <gtest/gtest.h>

#include "hosts/options/option_values.h"

// Checks number and message together: a refused text must give 0 and an error quoting it, an
// accepted one an empty error.
TEST(HostOptions, MemoryInMegabytesFromOneTo4095) {
    // "0064" must read as decimal 64, not octal 52; the 20-digit value exceeds 64 bits and must
    // not wrap into range.
    const struct {
        const char* value;
        uint32_t megabytes;  // 0: refused
    } cases[] = {{"1", 1},    {"64", 64}, {"4095", 4095}, {"0", 0},
                 {"4096", 0}, {"", 0},    {"64MB", 0},    {"+64", 0},
                 {" 64", 0},  {"-1", 0},  {"0064", 64},   {"99999999999999999999", 0}};
    for (const auto& c : cases) {
        const options::MemoryOption m = options::ParseMemoryOption(c.value);
        EXPECT_EQ(m.megabytes, c.megabytes) << c.value;
        EXPECT_EQ(m.error, c.megabytes ? ""
                                       : "--memory wants megabytes from 1 to 4095, not '" +
                                             std::string(c.value) + "'")
            << c.value;
    }
}

// N separators give N + 1 parts: three commas make four, and an empty text still gives one.
TEST(HostOptions, SplitKeepsEmptyParts) {
    EXPECT_EQ(options::Split("1,,2,", ','), (std::vector<std::string>{"1", "", "2", ""}));
    EXPECT_EQ(options::Split("", ','), (std::vector<std::string>{""}));
}
