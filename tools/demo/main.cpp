// qv7demo-gen: draws the default demo data (title, background, animation frames, info text)
// into a folder, ready for qv7pack.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "background.h"
#include "encodings/dac.h"
#include "frames.h"
#include "infotext.h"
#include "files.h"
#include "font_load.h"
#include "format/data_format.h"
#include "pcx_encode.h"
#include "png_io.h"
#include "title.h"

namespace fs = std::filesystem;

static int Fail(const std::string& what) {
    std::fprintf(stderr, "qv7demo-gen: %s\n", what.c_str());
    return 1;
}

// The room for pixel data in the archive's picture blocks.
constexpr uint32_t kTitlePixelRoom = qv7::PcxDataRoom(qv7::kTitleBlockBytes);
constexpr uint32_t kBackgroundPixelRoom = qv7::PcxDataRoom(qv7::kBackgroundBlockBytes);

static uint32_t PcxEncodedSize(const Canvas& c) {
    return qv7pack::PcxShortestData(c.pixels.data(), c.width, c.height);
}

// Writes the picture as an indexed PNG, its palette widened the way the display does.
static bool WritePicture(const fs::path& path, const Canvas& c, const Palette6& pal) {
    uint8_t pal8[768];
    for (int i = 0; i < 256; i++) {
        pal8[3 * i] = encodings::WidenDac(pal[i].r);
        pal8[3 * i + 1] = encodings::WidenDac(pal[i].g);
        pal8[3 * i + 2] = encodings::WidenDac(pal[i].b);
    }
    try {
        qv7pack::WriteFileAtomically(
            path.string(), qv7pack::EncodeIndexedPng(c.pixels.data(), c.width, c.height, pal8));
    } catch (const qv7pack::Failure&) {
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    std::string fontPath = "/usr/share/consolefonts/default8x16.psf.gz";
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
        return 2;
    }
    ConsoleFont font;
    try {
        font.glyphs = qv7pack::LoadFont(fontPath).glyphs;
    } catch (const qv7pack::Failure& failure) {
        return Fail(failure.what());
    }

    std::error_code ec;
    fs::path out(outDir);
    fs::create_directories(out / "frames", ec);
    if (ec) return Fail("cannot create " + (out / "frames").string() + ": " + ec.message());

    Palette6 titlePal = TitlePalette();
    Canvas titlePic = DrawTitle(font);
    uint32_t titleSize = PcxEncodedSize(titlePic);
    if (titleSize > kTitlePixelRoom)
        return Fail("the title takes " + std::to_string(titleSize) + " bytes in PCX form, only " +
                    std::to_string(kTitlePixelRoom) + " fit in the archive");
    if (!WritePicture(out / "title.png", titlePic, titlePal)) return Fail("cannot write title.png");

    for (int k = 0; k < kFrameCount; k++) {
        Canvas f = DrawFrame(k);
        for (uint8_t v : f.pixels)
            if (v == 0) return Fail("frame " + std::to_string(k) + " uses entry 0, shown white");
        char name[32];
        std::snprintf(name, sizeof name, "frame%02d.png", k);
        if (!WritePicture(out / "frames" / name, f, titlePal))
            return Fail(std::string("cannot write ") + name);
    }

    Palette6 backPal = BackgroundPalette();
    Canvas backPic = DrawBackground(font);
    uint32_t backSize = PcxEncodedSize(backPic);
    if (backSize > kBackgroundPixelRoom)
        return Fail("the background takes " + std::to_string(backSize) +
                    " bytes in PCX form, only " + std::to_string(kBackgroundPixelRoom) + " fit");
    if (!WritePicture(out / "background.png", backPic, backPal))
        return Fail("cannot write background.png");

    std::string text = InfoText();
    std::string problem = CheckInfoText(text);
    if (!problem.empty()) return Fail("info text: " + problem);
    FILE* f = std::fopen((out / "qv7_inf.dat").string().c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
        return Fail("cannot write qv7_inf.dat");

    std::printf("qv7demo-gen: title %u of %u bytes, background %u of %u bytes, info %zu bytes\n",
                titleSize, kTitlePixelRoom, backSize, kBackgroundPixelRoom, text.size());
    return 0;
}
