// qv7pack build of a whole invitation from true-colour pictures with --fit: a title of detail
// everywhere (simplified until it fits; a 640x480 PNG, or an 800x600 JPEG as a camera or an
// editor saves it), a background made for the text, eleven frames mapped onto the title's
// palette, a raw font. The files are written once; each iteration builds the archive anew, its
// report to standard output going to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shared/png/png_write.h"
#include "tools/files/files.h"
#include "tools/qv7pack/commands/build.h"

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

// An RGB JPEG of quality 90, as libjpeg writes it.
void WriteJpeg(const fs::path& path, int width, int height, const Bytes& rgb) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width), cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3, cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    qv7pack::WriteFileAtomically(path.string(), Bytes(out, out + size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
}

// Builds the invitation whose title `writeTitle` writes as `title` in a folder of its own.
template <typename WriteTitle>
void BuildInvitationWithFit(benchmark::State& state, const std::string& title,
                            WriteTitle&& writeTitle) {
    const fs::path dir = fs::temp_directory_path() / ("qv7pack_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "frames");
    writeTitle(dir / title);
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
    options.title = (dir / title).string();
    options.background = (dir / "background.png").string();
    options.frames = (dir / "frames").string();
    options.fit = true;
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);  // the note that the title was scaled
    for (auto _ : state) qv7pack::Build(options);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(null);
    close(saved);
    close(savedErr);
    fs::remove_all(dir);
}

void BM_BuildInvitationWithFit(benchmark::State& state) {
    BuildInvitationWithFit(state, "title.png", [](const fs::path& path) {
        WritePng(path, 640, 480, Photograph(640, 480, 1));
    });
}
BENCHMARK(BM_BuildInvitationWithFit)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BuildInvitationWithFitFromJpeg(benchmark::State& state) {
    BuildInvitationWithFit(state, "title.jpg", [](const fs::path& path) {
        WriteJpeg(path, 800, 600, Photograph(800, 600, 1));
    });
}
BENCHMARK(BM_BuildInvitationWithFitFromJpeg)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
