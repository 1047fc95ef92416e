// The window tests' X server, processes and screenshots.
#include "x_display.h"

#include <gtest/gtest.h>

#include "dumps.h"

// Helpers that turn raw output into data the window tests can compare. Screenshot bytes become an
// Image through ParseXwd, a run of the headless host yields Dumps, and Mismatches counts the
// pixels on which the two disagree. The functions keep no state between calls; EnvironmentWith
// reads the process environment without changing it.
extern char** environ;

namespace xtest {

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> names = {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="};
    // Each prefix keeps its '=', so "DISPLAY=" does not also drop a variable like "DISPLAYX". An
    // entry without '=' gives an empty prefix, which matches and removes every inherited variable.
    for (const std::string& e : extra) names.push_back(e.substr(0, e.find('=') + 1));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& name : names) replaced = replaced || entry.rfind(name, 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::string Text(const fs::path& file) {
    const auto bytes = testsupport::ReadFile(file);
    return {bytes.begin(), bytes.end()};
}

bool ParseXwd(const std::string& data, Image& image) {
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16 |
               uint32_t(uint8_t(data[at + 2])) << 8 | uint32_t(uint8_t(data[at + 3]));
    };
    // The size test comes first because u32 does not check bounds; the last header field read ends
    // at byte 80. On failure `image` stays untouched, so a fresh one keeps width 0, which
    // ShowsEventually takes as no screenshot.
    if (data.size() < 100 || u32(4) != 7 || u32(8) != 2 || u32(44) != 32) return false;
    const uint32_t headerSize = u32(0), width = u32(16), height = u32(20);
    const bool lsbFirst = u32(28) == 0;
    const uint32_t bytesPerLine = u32(48), masks[3] = {u32(56), u32(60), u32(64)};
    // Pixels follow the header and a colour table of 12-byte entries.
    const size_t pixels = size_t(headerSize) + size_t(u32(76)) * 12;
    if (data.size() < pixels + size_t(height) * bytesPerLine) return false;
    image.width = int(width);
    image.height = int(height);
    image.rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + pixels +
                               size_t(y) * bytesPerLine + x * 4;
            const uint32_t v = lsbFirst ? (p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                                        : (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
            // The mask's trailing zeros give the shift: mask 0xff00 on 0x336699 leaves 0x6600,
            // shifted by 8 to 0x66.
            for (int c = 0; c < 3; ++c)
                image.rgb[(size_t(y) * width + x) * 3 + c] =
                    uint8_t((v & masks[c]) >> __builtin_ctz(masks[c]));
        }
    }
    return true;
}

int Mismatches(const Image& shot, const Dump& dump, const Rect& picture, const Rect* masked) {
    int bad = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = shot.At(x, y);
            if (!picture.Contains(x, y)) {
                bad += p[0] || p[1] || p[2];
                continue;
            }
            // Maps the pixel's centre into the 640x480 source. With picture.w 960, columns 0, 1
            // and 2 land at 0.33, 1.0 and 1.67; column 1 sits on an edge and is skipped.
            const double sx = (x - picture.x + 0.5) * 640 / picture.w;
            const double sy = (y - picture.y + 0.5) * 480 / picture.h;
            const double fx = sx - int(sx), fy = sy - int(sy);
            if (fx < 0.2 || fx > 0.8 || fy < 0.2 || fy > 0.8) continue;
            if (masked && masked->Contains(int(sx), int(sy))) continue;
            for (int c = 0; c < 3; ++c) {
                if (p[c] != dump.Colour(int(sx), int(sy), c)) {
                    ++bad;
                    break;
                }
            }
        }
    }
    return bad;
}

std::vector<Dump> HeadlessDumps(const std::vector<std::string>& headless, const fs::path& dir,
                                const std::string& keys, const std::vector<int>& at) {
    // `at` must not be empty. For {10, 50} the Esc keys go in at 51 and 80, after the last dump.
    const int last = at.back();
    const std::string escs =
        std::to_string(last + 1) + ":Esc," + std::to_string(last + 30) + ":Esc";
    std::vector<std::string> args = headless;
    args.push_back("--keys");
    args.push_back(keys.empty() ? escs : keys + "," + escs);
    for (int n : at) {
        args.push_back("--dump");
        args.push_back(std::to_string(n) + ":" + testsupport::DumpName(n));
    }
    const RunResult r = testsupport::Run(args, dir);
    // A failed run is only recorded here; the dumps are still read afterwards.
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Dump> dumps;
    for (int n : at) dumps.push_back({testsupport::ReadFile(dir / testsupport::DumpName(n))});
    return dumps;
}

}  // namespace xtest
