// The font: DrawChar's bit order, cell and wrap, DrawString's centring, end and cap, and
// LoadFont and FreeFont against the machine's heap and a data archive.
#include "src/text/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "src/archive/archive.h"
#include "src/text/font.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPitch = 640;
constexpr uint8_t kBackground = 0xAA;
constexpr uint8_t kInk = 0x5C;

// Installs a font of the test's own as `font` for the drawing tests; every glyph starts empty.
class Drawing : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = qv7::font;
        qv7::font = glyphs.data();
    }
    void TearDown() override { qv7::font = saved; }
    void SetRow(uint8_t code, int row, uint8_t bits) { glyphs[16 * code + row] = bits; }

    Bytes glyphs = Bytes(qv7::kFontBufferBytes, 0);
    uint8_t* saved = nullptr;
};

// Offsets of the bytes of `target` that no longer hold kBackground.
std::vector<uint32_t> Painted(const Bytes& target) {
    std::vector<uint32_t> at;
    for (uint32_t i = 0; i < target.size(); ++i) {
        if (target[i] != kBackground) at.push_back(i);
    }
    return at;
}

TEST_F(Drawing, DrawCharBitsLandAtXPlus8MinusBit) {
    struct Case {
        uint16_t x, y;
        uint8_t row0;
        std::vector<uint32_t> painted;  // offsets y * 640 + column
    };
    const Case cases[] = {
        {0, 0, 0x80, {1}},
        {0, 0, 0x01, {8}},
        {0, 0, 0xFF, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0, 0, 0x24, {3, 6}},
        {100, 3, 0x81, {3 * kPitch + 101, 3 * kPitch + 108}},
        {632, 0, 0x01, {kPitch}},                // column 640 is column 0 of the next row
        {65535, 1, 0x81, {kPitch, kPitch + 7}},  // x + 8 - b is taken modulo 65,536
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", row byte " << int{c.row0});
        SetRow('A', 0, c.row0);
        Bytes target(kPitch * 110, kBackground);  // room for a column past 65,535
        qv7::DrawChar(c.x, c.y, 'A', kInk, target.data());
        EXPECT_EQ(Painted(target), c.painted);
    }
}

TEST_F(Drawing, DrawCharRowsGoDownAndWrapUnclipped) {
    // Row r holds bit r % 8 and bit 0: a diagonal, and a column at x + 8 that, drawn at
    // x = 632, lands at column 0 of the row below.
    for (int r = 0; r < 16; ++r) SetRow(0x7E, r, static_cast<uint8_t>(1u << (r % 8) | 1));
    Bytes target(kPitch * 20, kBackground);
    qv7::DrawChar(632, 2, 0x7E, kInk, target.data());
    std::vector<uint32_t> expected;
    for (uint32_t r = 0; r < 16; ++r) {
        const uint32_t diagonal = (2 + r) * kPitch + 632 + 8 - r % 8;
        if (r % 8 != 0) expected.push_back(diagonal);
        expected.push_back((2 + r + 1) * kPitch);  // column 640 of row 2 + r
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Painted(target), expected);
}

TEST_F(Drawing, ColourZeroIsPaintedAndClearBitsLeaveTheTarget) {
    for (int r = 0; r < 16; ++r) SetRow(0, r, r % 2 ? 0xA5 : 0x5A);
    Bytes target(kPitch * 17);
    for (uint32_t i = 0; i < target.size(); ++i) target[i] = static_cast<uint8_t>(1 + i % 251);
    const Bytes before = target;
    qv7::DrawChar(20, 1, 0, 0, target.data());  // glyph 0, colour 0
    for (uint32_t i = 0; i < target.size(); ++i) {
        const uint32_t x = i % kPitch, y = i / kPitch;
        const bool inCell = x >= 21 && x <= 28 && y >= 1 && y <= 16;
        const uint8_t row = inCell ? glyphs[y - 1] : 0;
        const bool set = inCell && (row & (1u << (28 - x)));
        ASSERT_EQ(target[i], set ? 0 : before[i]) << "x " << x << ", y " << y;
    }
}

// DrawString paints exactly what DrawChar paints for the expected characters, 8 columns apart.
TEST_F(Drawing, DrawStringPlacesItsCharacters) {
    for (int code = 0; code < 256; ++code) {
        for (int r = 0; r < 16; ++r) {
            SetRow(static_cast<uint8_t>(code), r, static_cast<uint8_t>(code * 7 + r * 29 + 1));
        }
    }
    for (int r = 0; r < 16; ++r) SetRow(0, r, 0xFF);  // glyph 0 would show at once
    std::string s300;
    for (int i = 0; i < 300; ++i) s300 += static_cast<char>('!' + i % 90);
    const char withZero[] = "AB\0CD";
    struct Case {
        const char* what;
        uint16_t x;
        std::string s;      // what is passed
        uint16_t firstX;    // where the first cell starts
        std::string drawn;  // the characters that must appear
    };
    const Case cases[] = {
        {"plain", 10, "Hi!", 10, "Hi!"},
        {"centred, 10 characters", qv7::kCentred, "Loading...", 280, "Loading..."},
        {"centred, empty", qv7::kCentred, "", 320, ""},
        {"empty", 5, "", 5, ""},
        {"a zero byte ends the string", 30, std::string(withZero, sizeof withZero - 1), 30, "AB"},
        {"255 characters", 0, s300.substr(0, 255), 0, s300.substr(0, 255)},
        {"longer strings stop after 255", 0, s300, 0, s300.substr(0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes expected(kPitch * 24, kBackground);
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            qv7::DrawChar(static_cast<uint16_t>(c.firstX + 8 * i), 3,
                          static_cast<uint8_t>(c.drawn[i]), kInk, expected.data());
        }
        Bytes target(kPitch * 24, kBackground);
        qv7::DrawString(c.x, 3, c.s.c_str(), kInk, target.data());
        EXPECT_EQ(target, expected);
    }
    // The centred "Loading..." covers columns 281 to 360.
    SetRow('L', 0, 0x80);
    SetRow('.', 0, 0x01);
    Bytes target(kPitch * 24, kBackground);
    qv7::DrawString(qv7::kCentred, 0, "Loading...", kInk, target.data());
    EXPECT_EQ(target[280], kBackground);
    EXPECT_EQ(target[281], kInk);
    EXPECT_EQ(target[360], kInk);
    EXPECT_EQ(target[361], kBackground);
}

// LoadFont and FreeFont with the machine's heap and an archive of distinct bytes.
class FontLoading : public testsupport::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        for (uint32_t i = 0; i < archiveBytes.size(); ++i) {
            archiveBytes[i] = static_cast<uint8_t>(i * 7 + i / 4096);
        }
        GiveArchive(uint32_t(archiveBytes.size()));
    }
    // A fresh machine whose archive is the first `size` bytes of archiveBytes, opened.
    void GiveArchive(uint32_t size) {
        std::copy_n(archiveBytes.begin(), size, files.Add("qv7_inv.dat", size));
        drive = &files;
        Start();
        qv7::archive = qv7::FileOpen("qv7_inv.dat");
        ASSERT_NE(qv7::archive, nullptr);
    }
    Bytes Block(uint32_t k) const {
        return Bytes(archiveBytes.begin() + 4096 * k, archiveBytes.begin() + 4096 * (k + 1));
    }
    Bytes Glyphs() const { return Bytes(qv7::font, qv7::font + 4096); }

    Bytes archiveBytes = Bytes(3 * 4096);
    pc::MemoryDrive files;
};

TEST_F(FontLoading, LoadFontReadsTheFirstBlockAndAgainTheNext) {
    ASSERT_TRUE(qv7::LoadFont());
    EXPECT_EQ(qv7::fontLoaded, 1);
    EXPECT_EQ(machine->HeapRequests(), 1u);
    EXPECT_EQ(machine->HeapInUse(), qv7::kFontBufferBytes);
    EXPECT_EQ(qv7::FileTell(qv7::archive), 4096);
    EXPECT_EQ(Glyphs(), Block(0));

    uint8_t* const first = qv7::font;
    ASSERT_TRUE(qv7::LoadFont());
    EXPECT_EQ(qv7::font, first);
    EXPECT_EQ(machine->HeapRequests(), 1u);
    EXPECT_EQ(qv7::FileTell(qv7::archive), 8192);
    EXPECT_EQ(Glyphs(), Block(1));

    qv7::FreeFont();
    EXPECT_EQ(machine->HeapBlocks(), 0u);
    qv7::FreeFont();  // already released: nothing more to free
    EXPECT_EQ(machine->HeapBlocks(), 0u);
}

TEST_F(FontLoading, FreeFontWithoutAFontFreesNothing) {
    uint8_t notFromTheHeap[16];
    qv7::font = notFromTheHeap;  // the machine faults on freeing a block it never gave
    qv7::FreeFont();
    EXPECT_EQ(machine->HeapRequests(), 0u);
}

TEST_F(FontLoading, RefusedBufferReadsNothingAndFreesNothing) {
    pc::MachineConfig config;
    config.refuseAlloc = 1;
    Start(config);
    qv7::archive = qv7::FileOpen("qv7_inv.dat");
    EXPECT_FALSE(qv7::LoadFont());
    EXPECT_EQ(qv7::fontLoaded, 0);
    EXPECT_EQ(qv7::FileTell(qv7::archive), 0);
    qv7::FreeFont();
    EXPECT_EQ(machine->HeapRequests(), 1u);
    EXPECT_EQ(machine->HeapBlocks(), 0u);
}

TEST_F(FontLoading, ShortArchiveEndsTheRunAsDamaged) {
    GiveArchive(4000);
    EXPECT_EXIT(qv7::LoadFont(), testing::ExitedWithCode(7), "");
}

}  // namespace
