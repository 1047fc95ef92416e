// qv7pack build of a whole invitation from true-colour pictures with --fit: a title of detail
// everywhere (simplified until it fits), a background made for the text, eleven frames mapped
// onto the title's palette, a raw font. The files are written once; each iteration builds the
// archive anew, its report to standard output going to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shared/png/png_write.h"
#include "tools/qv7pack/commands/build.h"
#include "tools/qv7pack/files/files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Leaves and light: overlapping smooth shapes of every colour under grain of every pixel, as a
// photograph of foliage has; far too busy for the title's room.
Bytes Photograph(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Bytes rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double a = std::sin(x / 13.0 + std::cos(y / 29.0) * 3) * std::cos(y / 17.0);
            const double b = std::sin((x + 2 * y) / 41.0) + 0.4 * std::sin(x * y / 900.0);
            const double c[3] = {110 + 70 * a + 30 * b, 120 + 60 * b - 20 * a, 70 + 50 * a * b};
            for (int k = 0; k < 3; ++k) {
                const int grain = int(random() % 25) - 12;
                rgb[(size_t(y) * width + x) * 3 + k] =
                    uint8_t(std::clamp(int(c[k]) + grain, 0, 255));
            }
        }
    }
    return rgb;
}

void WritePng(const fs::path& path, int width, int height, const Bytes& rgb) {
    std::string error;
    qv7pack::WriteFileAtomically(path.string(),
                                 png::EncodeRgbPng(rgb.data(), width, height, error));
}

void BM_BuildInvitationWithFit(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("qv7pack_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "frames");
    WritePng(dir / "title.png", 640, 480, Photograph(640, 480, 1));
    WritePng(dir / "background.png", 640, 480, Photograph(640, 480, 2));
    for (int k = 0; k < 11; ++k) {
        WritePng(dir / ("frames/f" + std::to_string(k) + ".png"), 320, 200,
                 Photograph(320, 200, 10 + unsigned(k)));
    }
    Bytes font(4096);
    for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t(i * 37 >> 3);
    qv7pack::WriteFileAtomically((dir / "font.raw").string(), font);

    qv7pack::BuildOptions options;
    options.out = (dir / "qv7_inv.dat").string();
    options.font = (dir / "font.raw").string();
    options.title = (dir / "title.png").string();
    options.background = (dir / "background.png").string();
    options.frames = (dir / "frames").string();
    options.fit = true;
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    for (auto _ : state) qv7pack::Build(options);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    fs::remove_all(dir);
}
BENCHMARK(BM_BuildInvitationWithFit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
