// The machine's and the hosts' lines: their integer-only formatting writes what printf would.
#include "shared/lines/lines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// What PrintLine writes for `format` with `args`, and what snprintf makes of them (a line end
// added).
template <typename... Args>
std::pair<std::string, std::string> Both(const char* format, Args... args) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&bytes, &size);
    lines::PrintLine(out, format, args...);
    fclose(out);
    std::string line(bytes, size);
    free(bytes);
    std::string expected(size_t(std::snprintf(nullptr, 0, format, args...)), '\0');
    std::snprintf(expected.data(), expected.size() + 1, format, args...);
    return {line, expected + "\n"};
}

}  // namespace

TEST(MachineLines, WriteWhatPrintfWrites) {
    const std::string longName(1500, 'n');  // more than the line's buffer holds
    const std::pair<std::string, std::string> cases[] = {
        Both("mode: 0003h set, 80x25 text"),
        Both("int %02Xh ax=%04Xh in: eax=%08X cf=%u%s", 0x31u, 0x300u, 0xDEADBEEFu, 1u, " rmcs=00"),
        Both("%02X|%04X|%08X|%X|%2X", 0u, 0x5u, 0xABCu, 0xFFFFFFFFu, 0x1234u),
        Both("%u %d %d %d", 4294967295u, 0, -1, INT_MIN),
        Both("%5d|%05d|%3u", -42, -42, 12345u),
        Both("%llu %lld %lld %06llu %llX", ULLONG_MAX, LLONG_MIN, 0LL, 42ULL, 0x1FFFFFFFFULL),
        Both("file: %s taken as unreadable|%6s|%s|", "QV7_INV.DAT", "ab", ""),
        Both("%s, then %d%%", longName.c_str(), 100),
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(line, expected);
}
