// The exact-length PCX encoder.
//
// Each scan line is cut into segments, maximal stretches of one value. A segment of n pixels of
// value v can be written in any length from its shortest to 2n (every pixel a run C1h v):
//   v below C0h: shortest 2 * (n / 63) + min(n % 63, 2), and every length in between, since k
//     codes take 2k bytes, or 2k - 1 when one of them is a literal;
//   v of C0h or more: shortest 2 * ceil(n / 63), and only even lengths, as every code is a run.
// The bytes the room has beyond the shortest data are handed out over the segments, the odd
// ones only to segments below C0h.
#include "tools/pictures/pcx_encode.h"

#include <algorithm>

#include "format/data_format.h"
#include "format/little_endian.h"

namespace qv7pack {

namespace {

constexpr uint32_t kLongestRun = 63;

struct Segment {
    uint8_t value;
    uint32_t length;  // pixels
    uint32_t bytes;   // the length it is written in
};

bool IsLiteral(uint8_t value) {
    return value < 0xC0;
}

uint32_t ShortestBytes(uint8_t value, uint32_t n) {
    if (IsLiteral(value)) return 2 * (n / kLongestRun) + std::min(n % kLongestRun, 2u);
    return 2 * ((n + kLongestRun - 1) / kLongestRun);
}

std::vector<Segment> Segments(const uint8_t* pixels, int width, int height) {
    std::vector<Segment> segments;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * width;
        for (int x = 0; x < width;) {
            int end = x + 1;
            while (end < width && row[end] == row[x]) ++end;
            const uint32_t n = uint32_t(end - x);
            segments.push_back({row[x], n, ShortestBytes(row[x], n)});
            x = end;
        }
    }
    return segments;
}

// Adds `extra` bytes over the segments' shortest lengths. False when they cannot be placed.
bool Lengthen(std::vector<Segment>& segments, uint64_t extra) {
    // Segments below C0h take any amount; give them what they can hold first.
    for (Segment& s : segments) {
        if (extra == 0) break;
        if (!IsLiteral(s.value)) continue;
        const uint64_t add = std::min<uint64_t>(extra, 2 * s.length - s.bytes);
        s.bytes += uint32_t(add);
        extra -= add;
    }
    // The rest goes in pairs to the segments of C0h and above. An odd rest is made even by
    // taking one byte back from a segment below C0h that was lengthened.
    if (extra % 2 != 0) {
        auto taker = std::find_if(segments.begin(), segments.end(), [](const Segment& s) {
            return IsLiteral(s.value) && s.bytes > ShortestBytes(s.value, s.length);
        });
        if (taker == segments.end()) return false;
        taker->bytes -= 1;
        extra += 1;
    }
    for (Segment& s : segments) {
        if (extra == 0) break;
        if (IsLiteral(s.value)) continue;
        const uint64_t add = std::min<uint64_t>(extra, 2 * s.length - s.bytes) & ~uint64_t{1};
        s.bytes += uint32_t(add);
        extra -= add;
    }
    return extra == 0;
}

// `pixels` pixels of `value` as `codes` runs of lengths as equal as they can be.
void PutRuns(std::vector<uint8_t>& out, uint8_t value, uint32_t pixels, uint32_t codes) {
    const uint32_t base = pixels / codes;
    const uint32_t longer = pixels % codes;
    for (uint32_t i = 0; i < codes; ++i) {
        const uint32_t n = base + (i < longer ? 1 : 0);
        out.push_back(uint8_t(0xC0 | n));
        out.push_back(value);
    }
}

// A segment in exactly its `bytes`: k = ceil(bytes / 2) codes, one of them a literal when the
// count is odd.
void PutSegment(std::vector<uint8_t>& out, const Segment& s) {
    const uint32_t codes = (s.bytes + 1) / 2;
    if (s.bytes % 2 != 0) {
        out.push_back(s.value);
        if (codes > 1) PutRuns(out, s.value, s.length - 1, codes - 1);
    } else {
        PutRuns(out, s.value, s.length, codes);
    }
}

void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    qv7::Put16(&out[at], value);
}

// The 128-byte header of a version-5, 8-bit, one-plane, run-length encoded picture.
std::vector<uint8_t> Header(int width, int height, const uint8_t* pal8) {
    std::vector<uint8_t> out(qv7::kPcxHeaderBytes, 0);
    out[0] = 0x0A;                         // manufacturer: ZSoft
    out[1] = 5;                            // version 5: 256-colour palette at the end
    out[2] = 1;                            // run-length encoding
    out[3] = 8;                            // bits per pixel and plane
    PutWord(out, 8, uint32_t(width - 1));  // window: 0, 0 to width - 1, height - 1
    PutWord(out, 10, uint32_t(height - 1));
    PutWord(out, 12, 72);  // resolution in dots per inch
    PutWord(out, 14, 72);
    std::copy(pal8, pal8 + 48, out.begin() + 16);  // the first 16 colours, for 16-colour readers
    out[65] = 1;                                   // planes
    PutWord(out, 66, uint32_t(width));             // bytes per scan line
    PutWord(out, 68, 1);                           // palette information: colour
    PutWord(out, 70, uint32_t(width));             // screen size
    PutWord(out, 72, uint32_t(height));
    return out;
}

}  // namespace

uint32_t PcxShortestData(const uint8_t* pixels, int width, int height) {
    uint64_t total = 0;
    for (const Segment& s : Segments(pixels, width, height)) total += s.bytes;
    return uint32_t(total);
}

std::vector<uint32_t> PcxLiteralGain(const uint8_t* pixels, int width, int height) {
    std::vector<uint32_t> gain(256, 0);
    for (const Segment& s : Segments(pixels, width, height)) {
        if (s.length % kLongestRun == 1) ++gain[s.value];
    }
    return gain;
}

std::vector<uint8_t> EncodePcx(const uint8_t* pixels, int width, int height, const uint8_t* pal8,
                               uint32_t fileBytes) {
    if (width % 2 != 0 || fileBytes < qv7::kPcxHeaderBytes + qv7::kPcxPaletteTailBytes) return {};
    const uint32_t room = qv7::PcxDataRoom(fileBytes);
    std::vector<Segment> segments = Segments(pixels, width, height);
    uint64_t shortest = 0;
    for (const Segment& s : segments) shortest += s.bytes;
    if (shortest > room || !Lengthen(segments, room - shortest)) return {};

    std::vector<uint8_t> file = Header(width, height, pal8);
    file.reserve(fileBytes);
    for (const Segment& s : segments) PutSegment(file, s);
    if (file.size() != qv7::kPcxHeaderBytes + room) return {};
    file.push_back(qv7::kPcxPaletteMarker);
    file.insert(file.end(), pal8, pal8 + 768);
    return file;
}

}  // namespace qv7pack
