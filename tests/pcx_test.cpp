// DecodePcx on small crafted file images: the run and literal codes, the cut at the last pixel,
// the palette, and truncated or hostile data. Every image is an exact-size vector, so that a read
// outside it shows under AddressSanitizer.
#include "src/image/pcx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "format/data_format.h"
#include "reference/pcx_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPixels = 640 * 480;
constexpr uint32_t kSpare = 100;
constexpr uint8_t kUntouched = 0xEE;  // what the picture buffer holds before decoding

// Components of the test palette: distinct, covering 0..255, each cut to 6 bits when decoded.
Bytes SamplePalette() {
    Bytes pal(768);
    for (uint32_t i = 0; i < pal.size(); ++i) pal[i] = static_cast<uint8_t>(i * 113 + 7);
    return pal;
}

// A file image: 128 header bytes of `headerByte`, the pixel data, the marker and the palette.
Bytes PcxImage(const Bytes& data, uint8_t headerByte = 0x0A, uint8_t marker = 0x0C,
               const Bytes& pal8 = SamplePalette()) {
    Bytes file(128 + data.size() + 1 + pal8.size(), headerByte);
    auto at = std::copy(data.begin(), data.end(), file.begin() + 128);
    *at++ = marker;
    std::copy(pal8.begin(), pal8.end(), at);
    return file;
}

// Codes for `n` pixels of `value`: runs of 63 and one shorter run.
Bytes Runs(uint32_t n, uint8_t value) {
    Bytes codes;
    for (; n >= 63; n -= 63) codes.insert(codes.end(), {0xFF, value});
    if (n > 0) codes.insert(codes.end(), {static_cast<uint8_t>(0xC0 | n), value});
    return codes;
}

Bytes operator+(const Bytes& a, const Bytes& b) {
    Bytes sum(a.size() + b.size());
    std::copy(b.begin(), b.end(), std::copy(a.begin(), a.end(), sum.begin()));
    return sum;
}

struct Decoded {
    Bytes picture;  // the 307,200 pixels
    Bytes pal;
};

// Decodes into a 307,300-byte buffer filled with kUntouched and checks the spare 100 bytes.
Decoded Decode(const Bytes& file, int32_t length) {
    Bytes buffer(kPixels + kSpare, kUntouched);
    Bytes pal(768, kUntouched);
    qv7::DecodePcx(file.data(), length, buffer.data(), pal.data());
    EXPECT_EQ(Bytes(buffer.begin() + kPixels, buffer.end()), Bytes(kSpare, kUntouched))
        << "bytes behind the picture were written";
    buffer.resize(kPixels);
    return {buffer, pal};
}

Decoded Decode(const Bytes& file) {
    return Decode(file, static_cast<int32_t>(file.size()));
}

// The picture of the plain reading of the format, one code at a time, with the same rule for
// data that runs out (no code begins at the marker, black behind; a run's value may be the
// marker). The decoder's fast path must agree with it.
Bytes ReferencePicture(const Bytes& file) {
    Bytes picture(kPixels), pal(768);
    reference::DecodePcx(file.data(), int64_t(file.size()), picture.data(), pal.data());
    return picture;
}

TEST(DecodePcx, Codes) {
    struct Case {
        const char* what;
        Bytes codes;     // the start of the pixel data
        Bytes expected;  // the pixels they make; the rest of the picture is a run of 11h
    };
    const Bytes row630(630, 0x01);
    const Case cases[] = {
        {"C0h v writes nothing", {0xC0, 0x77, 0x05}, {0x05}},
        {"C1h v writes v once", {0xC1, 0xE3, 0x06}, {0xE3, 0x06}},
        {"FFh v writes v 63 times", {0xFF, 0x42}, Bytes(63, 0x42)},
        {"literals write themselves", {0x00, 0x7F, 0x80, 0xBF}, {0x00, 0x7F, 0x80, 0xBF}},
        {"values of C0h and above come from runs", {0xC2, 0xFF, 0xC1, 0xC0}, {0xFF, 0xFF, 0xC0}},
        {"a run crosses the end of a row", Runs(630, 0x01) + Bytes{0xD4, 0x09},
         row630 + Bytes(20, 0x09)},
        {"codes straddling many 8-byte groups",
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xC3, 0x08, 0x09, 0xC0, 0x0A, 0x0B},
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x08, 0x08, 0x09, 0x0B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t rest = kPixels - static_cast<uint32_t>(c.expected.size());
        const Decoded d = Decode(PcxImage(c.codes + Runs(rest, 0x11)));
        EXPECT_EQ(Bytes(d.picture.begin(), d.picture.begin() + c.expected.size()), c.expected);
        EXPECT_EQ(Bytes(d.picture.begin() + c.expected.size(), d.picture.end()), Bytes(rest, 0x11));
    }
}

TEST(DecodePcx, RunIsCutAtTheLastPixelAndTheRestIsNotDecoded) {
    const Bytes fill = Runs(kPixels - 1, 0x22);
    Bytes expected(kPixels, 0x22);
    expected.back() = 0x33;
    const Bytes behind[] = {{}, Bytes(40, 0x44), {0xFF, 0x55, 0xFF, 0x66, 0x07}, Bytes(9, 0xC0)};
    for (const Bytes& more : behind) {
        const Decoded d = Decode(PcxImage(fill + Bytes{0xFF, 0x33} + more));
        EXPECT_EQ(d.picture, expected) << more.size() << " bytes behind the last code";
    }
    // A literal that makes the last pixel ends the data just the same.
    EXPECT_EQ(Decode(PcxImage(fill + Bytes{0x33, 0x99, 0xC5, 0x98})).picture, expected);
}

TEST(DecodePcx, HeaderAndMarkerDoNotMatter) {
    const Bytes data = Bytes{0x10, 0xC7, 0xD0, 0x20} + Runs(kPixels - 10, 0x30) + Bytes{0x40};
    const Decoded base = Decode(PcxImage(data));
    for (uint8_t header : {0x00, 0x0A, 0x5A, 0xFF}) {
        for (uint8_t marker : {0x00, 0x0C, 0xC1, 0xFF}) {
            const Decoded d = Decode(PcxImage(data, header, marker));
            EXPECT_EQ(d.picture, base.picture) << int{header} << " " << int{marker};
            EXPECT_EQ(d.pal, base.pal) << int{header} << " " << int{marker};
        }
    }
    // The header's 128 bytes are skipped even when they look like codes.
    Bytes file = PcxImage(data, 0xC5);
    EXPECT_EQ(Decode(file).picture[0], 0x10);
}

TEST(DecodePcx, PaletteIsTheLast768BytesShiftedToSixBits) {
    Bytes pal8 = SamplePalette();
    pal8[0] = 255, pal8[1] = 128, pal8[2] = 4, pal8[3] = 3;
    pal8[767] = 252, pal8[766] = 251, pal8[765] = 0;
    // Spare bytes between the pixel data and the marker do not move the palette.
    const Bytes data = Runs(kPixels, 0x01) + Bytes(37, 0x0C);
    const Decoded d = Decode(PcxImage(data, 0x0A, 0x0C, pal8));
    for (uint32_t i = 0; i < 768; ++i) ASSERT_EQ(d.pal[i], pal8[i] >> 2) << "component " << i;
    EXPECT_EQ((Bytes{d.pal[0], d.pal[1], d.pal[2], d.pal[3]}), (Bytes{63, 32, 1, 0}));
    EXPECT_EQ((Bytes{d.pal[765], d.pal[766], d.pal[767]}), (Bytes{0, 62, 63}));
}

TEST(DecodePcx, DataThatRunsOutLeavesTheRestBlack) {
    struct Case {
        const char* what;
        Bytes data;
        Bytes expected;  // the first pixels; all the others are 0
    };
    const Case cases[] = {
        {"no pixel data", {}, {}},
        {"data ends after 1,000 pixels", Runs(1000, 0x21), Bytes(1000, 0x21)},
        {"a last run is written whole", {0x05, 0xC3, 0x07}, {0x05, 0x07, 0x07, 0x07}},
        {"long literal data", Bytes(5000, 0x3C), Bytes(5000, 0x3C)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint8_t marker : {0x0C, 0x99}) {
            const Decoded d = Decode(PcxImage(c.data, 0x0A, marker));
            Bytes expected = c.expected;
            expected.resize(kPixels, 0);
            EXPECT_EQ(d.picture, expected);
            EXPECT_EQ(d.pal[767], SamplePalette()[767] >> 2);
        }
    }
}

// A run header right in front of the marker takes the marker as its value, wherever the
// picture then is: at its last pixels in a block of exactly the data's size, or early on.
TEST(DecodePcx, RunJustInFrontOfTheMarkerTakesTheMarkerAsItsValue) {
    for (uint32_t block : {qv7::kTitleBlockBytes, qv7::kBackgroundBlockBytes}) {
        // Literals and runs of 63 that make all but the last 5 pixels in exactly the room less
        // one byte, then the header C5h.
        const uint32_t room = block - 897;
        Bytes data;
        for (uint32_t literals = 0; literals < kPixels && data.empty(); ++literals) {
            const uint32_t inRuns = kPixels - 5 - literals;
            if (literals + 2 * ((inRuns + 62) / 63) != room - 1) continue;
            data = Bytes(literals, 0x2B) + Runs(inRuns, 0x31) + Bytes{0xC5};
        }
        ASSERT_EQ(data.size(), room);
        for (uint8_t marker : {0x0C, 0x99, 0xC3}) {
            SCOPED_TRACE(testing::Message() << block << "-byte block, marker " << int{marker});
            const Bytes file = PcxImage(data, 0x0A, marker);
            ASSERT_EQ(file.size(), block);
            const Decoded d = Decode(file);
            EXPECT_EQ(Bytes(d.picture.end() - 6, d.picture.end()),
                      (Bytes{0x31, marker, marker, marker, marker, marker}));
            EXPECT_EQ(d.picture, ReferencePicture(file));
        }
    }
    // Data that runs out early: after the run, nothing more is read.
    for (uint8_t marker : {0x0C, 0x99}) {
        const Decoded d = Decode(PcxImage({0x05, 0x06, 0xC3}, 0x0A, marker));
        Bytes expected = {0x05, 0x06, marker, marker, marker};
        expected.resize(kPixels, 0);
        EXPECT_EQ(d.picture, expected);
    }
}

TEST(DecodePcx, ShortAndNegativeLengthsReadNothingOutside) {
    const Bytes pal8 = SamplePalette();
    // 897 bytes leave no room for pixel data; below 768 there is no palette either.
    for (int32_t length : {897, 896, 800, 768, 767, 128, 1, 0, -1, -769, INT32_MIN}) {
        SCOPED_TRACE(length);
        const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
        Bytes file(size);
        for (size_t i = 0; i < size; ++i) file[i] = static_cast<uint8_t>(0xC1 + i);
        if (size >= 768) std::copy(pal8.begin(), pal8.end(), file.end() - 768);
        const Decoded d = Decode(file, length);
        EXPECT_EQ(d.picture, Bytes(kPixels, 0));
        Bytes expectedPal(768, 0);
        if (length >= 768) {
            for (uint32_t i = 0; i < 768; ++i) expectedPal[i] = pal8[i] >> 2;
        }
        EXPECT_EQ(d.pal, expectedPal);
    }
    // 898 bytes hold one byte of pixel data.
    const Decoded one = Decode(PcxImage({0x2A}));
    EXPECT_EQ(one.picture[0], 0x2A);
    EXPECT_EQ(one.picture[1], 0x00);
}

// Random streams, of mostly literals, mostly runs or any bytes, of lengths that cut them
// anywhere: the decoder agrees with the plain reading and stays inside its buffers.
TEST(DecodePcx, RandomStreamsMatchThePlainReading) {
    std::mt19937 rng(20240607);
    for (int round = 0; round < 60; ++round) {
        const int kind = round % 3;
        const uint32_t size = 897 + rng() % (kind == 0 ? 360000 : 40000);
        Bytes file(size);
        for (uint8_t& b : file) {
            const uint32_t r = rng();
            if (kind == 0) {  // literals with a run now and then
                b = static_cast<uint8_t>(r % 10 == 0 ? 0xC0 | (r >> 8) : (r >> 8) % 0xC0);
            } else if (kind == 1) {  // runs and their values
                b = static_cast<uint8_t>(r % 2 ? 0xC0 | (r >> 8) : r >> 16);
            } else {
                b = static_cast<uint8_t>(r >> 12);
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << size << " bytes");
        EXPECT_EQ(Decode(file).picture, ReferencePicture(file));
    }
}

}  // namespace
