// qv7demo-gen: draws the default demo data (title, background, animation frames, info text)
// into a folder, ready for qv7pack.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "shared/dac/dac.h"
#include "tools/demo/background.h"
#include "tools/demo/frames.h"
#include "tools/demo/infotext.h"
#include "tools/demo/title.h"
#include "tools/files/files.h"
#include "tools/fonts/font_load.h"
#include "tools/messages/failure.h"
#include "tools/pictures/pcx_encode.h"
#include "tools/pictures/png_io.h"

namespace demo {

namespace {

namespace fs = std::filesystem;

constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// Writes the picture as an indexed PNG, its palette widened the way the display does.
void WritePicture(const fs::path& path, const Canvas& c, const Palette6& pal) {
    uint8_t pal8[768];
    for (int i = 0; i < 256; i++) {
        pal8[3 * i] = dac::WidenDac(pal[i].r);
        pal8[3 * i + 1] = dac::WidenDac(pal[i].g);
        pal8[3 * i + 2] = dac::WidenDac(pal[i].b);
    }
    qv7pack::WriteFileAtomically(
        path.string(), qv7pack::EncodeIndexedPng(c.pixels.data(), c.width, c.height, pal8));
}

// The bytes of run-length data the picture takes in PCX form.
uint32_t PcxEncodedSize(const Canvas& c) {
    return qv7pack::PcxShortestData(c.pixels.data(), c.width, c.height);
}

// Draws and writes everything into `out`; a Failure names what could not be done.
void Generate(const std::string& fontPath, const fs::path& out) {
    ConsoleFont font;
    font.glyphs = qv7pack::LoadFont(fontPath).glyphs;

    std::error_code ec;
    fs::create_directories(out / "frames", ec);
    if (ec) {
        qv7pack::Fail("cannot create " + (out / "frames").string() + ": " + ec.message());
    }

    const Palette6 titlePal = title::Palette();
    const Canvas titlePic = title::Draw(font);
    WritePicture(out / "title.png", titlePic, titlePal);

    for (int k = 0; k < qv7::kFrameCount; k++) {
        const Canvas f = DrawFrame(k);
        for (uint8_t v : f.pixels) {
            if (v == 0) {
                qv7pack::Fail("frame " + std::to_string(k) + " uses entry 0, shown white");
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "frame%02d.png", k);
        WritePicture(out / "frames" / name, f, titlePal);
    }

    const Canvas backPic = background::Draw(font);
    WritePicture(out / "background.png", backPic, background::Palette());

    const std::string text = InfoText();
    qv7pack::WriteFileAtomically((out / qv7::kInfoName).string(),
                                 std::vector<uint8_t>(text.begin(), text.end()));

    std::printf("qv7demo-gen: title %u of %u bytes, background %u of %u bytes, info %zu bytes\n",
                PcxEncodedSize(titlePic), qv7::PcxDataRoom(qv7::kTitleBlockBytes),
                PcxEncodedSize(backPic), qv7::PcxDataRoom(qv7::kBackgroundBlockBytes), text.size());
}

}  // namespace

}  // namespace demo

int main(int argc, char** argv) {
    std::string fontPath = QV7_DEMO_FONT;  // the font committed beside the generator
    std::string outDir;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
            fontPath = argv[++i];
        } else if (outDir.empty() && argv[i][0] != '-') {
            outDir = argv[i];
        } else {
            outDir.clear();
            break;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: qv7demo-gen [--font FONT.psf[.gz]] OUTDIR\n");
        return demo::kBadCommandLine;
    }
    try {
        demo::Generate(fontPath, outDir);
    } catch (const std::exception& e) {
        // Failures name the file and what is wrong; anything else (out of memory) is told too.
        std::fflush(stdout);
        std::fprintf(stderr, "qv7demo-gen: %s\n", e.what());
        return demo::kFailed;
    }
    return 0;
}
