// End-to-end runs of the intro phase: the title picture and its palette, the frame cycle and its
// pace, the keys that end it, and its two allocation failures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dumps.h"
#include "format/data_format.h"
#include "support.h"

using testsupport::ArchiveParts;
using testsupport::Dump;
using testsupport::DumpName;
using testsupport::kCredits;
using testsupport::kDacBytes;
using testsupport::kPictureBytes;
using testsupport::ReadDump;
using testsupport::RunResult;
using testsupport::SamePicture;
using testsupport::TempDir;

namespace {

constexpr int kWindowX = qv7::kAnimationX, kWindowY = qv7::kAnimationY;

std::vector<uint8_t> Dac6(const std::vector<uint8_t>& pal8) {
    std::vector<uint8_t> dac(pal8.size());
    for (size_t i = 0; i < pal8.size(); ++i) dac[i] = uint8_t(pal8[i] >> 2);
    return dac;
}

// The title picture with frame `k` in the animation window (k < 0: no frame drawn yet).
std::vector<uint8_t> TitleWith(const ArchiveParts& a, int k) {
    std::vector<uint8_t> screen = a.title;
    if (k < 0) return screen;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            screen[(kWindowY + y) * 640 + kWindowX + x] = a.frames[size_t(k)][size_t(y * 320 + x)];
        }
    }
    return screen;
}

// The intro's palette: the title picture's, with colour 0 white.
std::vector<uint8_t> TitleDac(const ArchiveParts& a) {
    std::vector<uint8_t> dac = Dac6(a.titlePal8);
    dac[0] = dac[1] = dac[2] = 63;
    return dac;
}

class Intro : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::WriteFile(dir / "qv7_inv.dat", testsupport::BuildArchive(parts));
    }
    RunResult Headless(std::vector<std::string> args) {
        return testsupport::RunHeadless(dir, std::move(args));
    }
    std::vector<std::string> DumpArgs(int from, int to) {
        std::vector<std::string> args;
        for (int n = from; n <= to; ++n) {
            args.push_back("--dump");
            args.push_back(std::to_string(n) + ":" + DumpName(n));
        }
        return args;
    }

    TempDir dir;
    ArchiveParts parts = testsupport::SampleArchive();
};

}  // namespace

// Frame k is drawn right after the third wait of its pass, so it is in the window from retrace
// 3k + 4 to 3k + 6. A key at retrace 40 is seen after the pass it fell into, whose frame (the
// 14th, frame 3) stays in the window. Frame 10 would show as a mismatch anywhere.
TEST_F(Intro, TitleThenFramesZeroToNineThreeRetracesEach) {
    std::vector<std::string> args = DumpArgs(1, 43);
    args.insert(args.end(), {"--keys", "40:Space"});
    const RunResult r = Headless(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kCredits);  // no info file: straight to the teardown
    const std::vector<uint8_t> dac = TitleDac(parts);
    for (int n = 1; n <= 43; ++n) {
        SCOPED_TRACE("retrace " + std::to_string(n));
        const Dump d = ReadDump(dir / DumpName(n));
        const int frame = n < 4 ? -1 : (n - 4) / 3 % 10;
        EXPECT_TRUE(SamePicture(d.pixels, TitleWith(parts, frame)));
        EXPECT_EQ(d.dac, dac);
    }
}

// Keys typed while the archive is read end the intro before its first retrace wait, so the
// viewer is up by retrace 3, and all of them are discarded: the Down does not scroll the viewer
// and the Esc does not end it.
TEST_F(Intro, KeysTypedWhileLoadingEndItBeforeAnyFrameAndReachNoViewer) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + " of thirty\r\n";
    testsupport::WriteFile(dir / "qv7_inf.dat", text);

    std::vector<std::string> early = {
        "--keys",  "0:Down,0:Esc,0:a,30:Esc", "--dump", "1:title", "--dump", "3:first", "--dump",
        "20:later"};
    const RunResult r = Headless(early);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kCredits);
    const Dump title = ReadDump(dir / "title");
    EXPECT_TRUE(SamePicture(title.pixels, TitleWith(parts, -1)));
    EXPECT_EQ(title.dac, TitleDac(parts));

    // The same viewer, reached after one frame and with no key left over, is the reference.
    const RunResult plain = Headless({"--keys", "1:Space,40:Esc", "--dump", "30:reference"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Dump reference = ReadDump(dir / "reference");
    for (const char* name : {"first", "later"}) {
        SCOPED_TRACE(name);
        const Dump d = ReadDump(dir / name);
        EXPECT_TRUE(SamePicture(d.pixels, reference.pixels));
        EXPECT_EQ(d.dac, reference.dac);
    }
}

// Whichever frame buffer is refused: text mode back, the font released, message (2), status 4;
// the frames had so far and both off-screen buffers are left to process exit.
TEST_F(Intro, RefusedFrameBufferEndsWithStatusFour) {
    for (int request = 4; request <= 14; ++request) {
        SCOPED_TRACE("heap request " + std::to_string(request));
        const RunResult r =
            Headless({"--refuse-alloc", std::to_string(request), "--log", "/dev/stdout"});
        EXPECT_EQ(r.status, 4);
        const size_t text = r.out.find("mode: 0003h set");
        const size_t fontFreed = r.out.find("heap: block of 4106 bytes freed");
        const size_t message = r.out.find("ERROR : Not enough memory (2)...\n\r");
        ASSERT_NE(text, std::string::npos);
        ASSERT_NE(message, std::string::npos);
        EXPECT_LT(text, fontFreed);
        EXPECT_LT(fontFreed, message);
        const std::string held = "heap: " + std::to_string(request) + " requests, " +
                                 std::to_string(2 + request - 4) + " blocks";
        EXPECT_NE(r.out.find(held), std::string::npos) << r.out.substr(message);
    }
    const RunResult quiet = Headless({"--refuse-alloc", "9"});
    EXPECT_EQ(quiet.out, "ERROR : Not enough memory (2)...\n\r");
}

// Without the picture file buffer the intro returns quietly: "Loading..." in colour 15 of the
// mode's palette stays up until the viewer blanks the screen, nothing is decoded, and the run
// ends normally with every block released.
TEST_F(Intro, RefusedPictureBufferReturnsSilentlyWithLoadingShown) {
    testsupport::WriteFile(dir / "qv7_inf.dat", std::string());
    const RunResult r = Headless({"--refuse-alloc", "15", "--log", "log.txt", "--dump", "1:d1",
                                  "--dump", "4:d4", "--keys", "5:Esc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kCredits);

    std::vector<uint8_t> loading(kPictureBytes, 0);
    const std::string text = "Loading...";
    for (size_t i = 0; i < text.size(); ++i) {
        for (int row = 0; row < 16; ++row) {
            const uint8_t bits = parts.font[uint8_t(text[i]) * 16 + row];
            for (int b = 0; b < 8; ++b) {
                const size_t at = size_t(465 + row) * 640 + 5 + 8 * i + 8 - b;
                if ((bits >> b & 1) && at < kPictureBytes) loading[at] = 15;
            }
        }
    }
    const Dump d1 = ReadDump(dir / "d1");
    EXPECT_TRUE(SamePicture(d1.pixels, loading));
    EXPECT_EQ(std::vector<uint8_t>(d1.dac.begin() + 45, d1.dac.begin() + 48),
              (std::vector<uint8_t>{63, 63, 63}));
    // The background palette was never decoded: the viewer loads all black.
    EXPECT_EQ(ReadDump(dir / "d4").dac, std::vector<uint8_t>(kDacBytes, 0));

    const std::vector<uint8_t> log = testsupport::ReadFile(dir / "log.txt");
    const std::string logText(log.begin(), log.end());
    EXPECT_NE(logText.find("heap: 17 requests, 0 blocks (0 bytes) still held"), std::string::npos);
}
