// qv7demo-gen: draws the default demo data (title, background, animation frames, info text)
// into a folder, ready for qv7pack.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "background.h"
#include "frames.h"
#include "infotext.h"
#include "pcxsize.h"
#include "pngout.h"
#include "psf.h"
#include "title.h"

namespace fs = std::filesystem;

static int Fail(const std::string& what) {
    std::fprintf(stderr, "qv7demo-gen: %s\n", what.c_str());
    return 1;
}

static bool WritePicture(const fs::path& path, const Canvas& c, const Palette6& pal) {
    return WriteIndexedPng(path.string(), c.pixels, c.width, c.height, pal);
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
    if (!LoadConsoleFont(fontPath, font))
        return Fail("cannot read an 8x16 PSF font from " + fontPath);

    std::error_code ec;
    fs::path out(outDir);
    fs::create_directories(out / "frames", ec);
    if (ec) return Fail("cannot create " + (out / "frames").string() + ": " + ec.message());

    Palette6 titlePal = TitlePalette();
    Canvas titlePic = DrawTitle(font);
    uint32_t titleSize = PcxEncodedSize(titlePic.pixels, titlePic.width, titlePic.height);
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
    uint32_t backSize = PcxEncodedSize(backPic.pixels, backPic.width, backPic.height);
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
