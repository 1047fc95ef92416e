// The organiser's farewell, read whole into a buffer of its largest size and printed line by
// line; the file is opened only if it is a regular one, so that nothing waits on it.
#include "src/farewell/farewell.h"

#include <cstdint>
#include <cstdio>

#include "format/data_format.h"
#include "seam/platform.h"

namespace qv7 {

namespace {

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

// One line of the farewell, cut to its width, with room for the terminating zero.
struct FarewellLine {
    char text[kFarewellLineChars + 1];
    int length;
};

// Reads the file into `bytes`; the count read, or -1 when it is missing, no regular file, or
// larger than a farewell (a byte more than the largest is asked for, to tell).
int32_t ReadFarewell(uint8_t* bytes) {
    File* file = FileOpenRegular(kFarewellName);
    if (file == nullptr) return -1;
    const uint32_t n = FileRead(file, bytes, kFarewellMaxBytes + 1);
    FileClose(file);
    return n > kFarewellMaxBytes ? -1 : int32_t(n);
}

// Splits the `size` bytes into at most two lines, each cut to its width. False when a byte is a
// control code other than a line feed or the carriage return before one, or nothing shows.
bool SplitFarewell(const uint8_t* bytes, int32_t size, FarewellLine* lines, int& count) {
    count = 0;
    bool shows = false;
    FarewellLine* line = nullptr;
    for (int32_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        if (b == kLineFeed) {
            if (line == nullptr && count < kFarewellLines) lines[count++].length = 0;
            line = nullptr;
            continue;
        }
        if (b == kCarriageReturn && i + 1 < size && bytes[i + 1] == kLineFeed) continue;
        if (b < 0x20) return false;
        if (line == nullptr) {
            if (count == kFarewellLines) continue;  // a line past the second is not printed
            line = &lines[count++];
            line->length = 0;
        }
        if (line->length < kFarewellLineChars) line->text[line->length++] = char(b);
        shows = true;
    }
    return shows;
}

}  // namespace

bool PrintFarewell() {
    uint8_t bytes[kFarewellMaxBytes + 1];
    const int32_t size = ReadFarewell(bytes);
    FarewellLine lines[kFarewellLines];
    int count = 0;
    if (size <= 0 || !SplitFarewell(bytes, size, lines, count)) return false;
    for (int i = 0; i < count; ++i) {
        lines[i].text[lines[i].length] = 0;
        std::fputs(lines[i].text, stdout);
        std::fputs("\n\r", stdout);
    }
    return true;
}

}  // namespace qv7
