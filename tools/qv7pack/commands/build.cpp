// Building the archive. Every input is read and every block made before anything is written.
#include "tools/qv7pack/commands/build.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "shared/encodings/code_pages.h"
#include "shared/encodings/cp437.h"
#include "tools/files/files.h"
#include "tools/fonts/font_load.h"
#include "tools/messages/failure.h"
#include "tools/messages/wording.h"
#include "tools/pictures/contrast.h"
#include "tools/pictures/detail.h"
#include "tools/pictures/fit_report.h"
#include "tools/pictures/gif_read.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/pcx_encode.h"
#include "tools/pictures/picture.h"
#include "tools/pictures/quantise.h"
#include "tools/pictures/remap.h"
#include "tools/pictures/resize.h"
#include "tools/pictures/simplify.h"
#include "tools/pictures/text_background.h"
#include "tools/qv7pack/archive/archive_writer.h"
#include "tools/qv7pack/commands/text.h"
#include "tools/qv7pack/text/legibility.h"

namespace qv7pack {

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMaxGifFileBytes = 64 << 20;

LoadedFont ReadFont(const std::string& path, const encodings::CodePage* layout) {
    LoadedFont font = LoadFont(path, layout);
    if (!font.unicodeTable && font.fileGlyphs < kFontGlyphs) {
        Warn(path + ": only " + std::to_string(font.fileGlyphs) + " glyphs; codes " +
             Hex(font.fileGlyphs) + " to FFh are drawn blank");
    }
    if (!font.unicodeTable && font.kind != "raw font" && font.layout == nullptr) {
        Warn(path + ": no Unicode table: glyph k is taken as code k of code page 437; if the " +
             "font is laid out otherwise (ISO 8859, a Linux console font), box drawing, " +
             "accented letters and other characters from 80h on show other glyphs (say its " +
             "layout with --font-encoding)");
    }
    if (std::all_of(font.glyphs.begin(), font.glyphs.end(), [](uint8_t row) { return row == 0; })) {
        Fail(path + ": every glyph is blank: no text would show");
    }
    return font;
}

std::string DescribeFont(const LoadedFont& font) {
    std::string text = font.kind;
    if (font.gzipped) text += ", gzipped";
    if (font.unicodeTable) {
        text += ", laid out in code page 437 through its Unicode table";
    } else if (font.layout != nullptr) {
        text += std::string(", in ") + font.layout->title + ", laid out in code page 437";
    } else if (font.kind != "raw font") {
        text += " without a Unicode table, its first 256 glyphs";
    }
    if (font.height != kGlyphBytes) {
        text += "; glyphs of 8x" + std::to_string(font.height) + ", centred in the 16 rows";
    }
    return text;
}

// File names as a file manager sorts them: runs of digits by their value, so f2 comes before
// f10; the rest byte by byte.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB) {
            size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            // Leading zeros aside, the longer run is the larger number.
            size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB;
            const int order = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (order != 0) return order < 0;
            i = endA, j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i, ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // equal but for leading zeros: still one order
}

// The pictures of the frames folder, in natural order.
std::vector<std::string> FrameFiles(const std::string& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) Fail(folder + ": not a folder");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.' || !HasPictureExtension(name)) continue;
        if (!entry.is_regular_file(error)) continue;
        names.push_back(name);
    }
    if (error) Fail(folder + ": cannot list the folder: " + error.message());
    std::sort(names.begin(), names.end(), NaturalLess);
    if (names.size() != 10 && names.size() != 11) {
        Fail(folder + ": " + std::to_string(names.size()) + " pictures (" + KnownPictureFormats() +
             " files); the animation needs 10 or 11");
    }
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back((fs::path(folder) / name).string());
    return paths;
}

size_t CountIndex(const std::vector<uint8_t>& pixels, uint8_t index) {
    return size_t(std::count(pixels.begin(), pixels.end(), index));
}

// Colour 0 shows white from the first frame on, in the title and in the frames.
void WarnIfZeroNotWhite(const std::string& path, const std::vector<uint8_t>& pixels,
                        const uint8_t* meant) {
    const size_t n = CountIndex(pixels, 0);
    if (n == 0 || IsWhite(meant)) return;
    Warn(path + ": " + std::to_string(n) + " pixels of colour 0 " + Rgb(meant) +
         ", which shows white during the animation");
}

// Gives entry 0 the white it shows during the animation, keeping every colour of a palette of
// `entries` entries that the picture uses: a white entry it uses moves to 0; otherwise entry 0
// moves to a free entry, or is made white if the picture does not use it.
void PlaceWhiteAtZero(Indexed& picture, size_t entries) {
    bool used[256] = {};
    for (uint8_t v : picture.pixels) used[v] = true;
    int slot = -1;
    for (size_t e = 0; e < entries && slot < 0; ++e) {
        if (used[e] && IsWhite(&picture.pal8[3 * e])) slot = int(e);
    }
    if (slot < 0 && entries < 256) slot = int(entries);
    if (slot < 0 && !used[0]) slot = 0;
    for (int e = 1; e < 256 && slot < 0; ++e) {
        if (!used[e]) slot = e;
    }
    if (slot < 0) return;  // 256 colours in use, none white: the warning tells
    if (slot != 0) {
        std::swap_ranges(&picture.pal8[0], &picture.pal8[3], &picture.pal8[3 * slot]);
        for (uint8_t& v : picture.pixels) v = v == 0 ? uint8_t(slot) : v == slot ? 0 : v;
    }
    if (!IsWhite(&picture.pal8[0])) picture.pal8[0] = picture.pal8[1] = picture.pal8[2] = 255;
}

// Numbers the entries of a palette the tool made so that the values below C0h, which a lone
// pixel can be written in one byte with, go to the colours that gain most from it. Entry 0
// stays where it is when it must.
void OrderForShortData(Indexed& picture, int width, int height, bool keepZero) {
    const std::vector<uint32_t> gain = PcxLiteralGain(picture.pixels.data(), width, height);
    std::vector<int> order;
    for (int e = keepZero ? 1 : 0; e < 256; ++e) order.push_back(e);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return gain[a] > gain[b]; });
    uint8_t to[256];
    to[0] = 0;
    std::vector<uint8_t> pal8(768);
    for (size_t i = 0; i < order.size(); ++i) {
        const int from = order[i];
        to[from] = uint8_t(i + (keepZero ? 1 : 0));
        std::copy_n(&picture.pal8[3 * from], 3, &pal8[3 * to[from]]);
    }
    if (keepZero) std::copy_n(&picture.pal8[0], 3, &pal8[0]);
    picture.pal8 = pal8;
    for (uint8_t& v : picture.pixels) v = to[v];
}

// A picture that cannot be stored: what it takes, what there is, and what to change.
[[noreturn]] void FailToFit(const Picture& p, const char* block, uint32_t shortest, uint32_t room,
                            bool triedWithoutDithering) {
    Fail(p.path + ": the picture does not fit" +
         (triedWithoutDithering ? ", even without dithering" : "") + ": its PCX data takes " +
         std::to_string(shortest) + " bytes at the least, the " + block + " block has room for " +
         std::to_string(room) + ". Use fewer colours or larger areas of one colour (less noise " +
         "or texture" + (triedWithoutDithering ? "" : ", no dithering") + ")" +
         (std::string(block) == "title"
              ? "; or build --fit simplifies the title until it fits, keeping its lettering and "
                "fine detail, and --lettering FILE keeps a layer of lettering exact"
              : ""));
}

// A picture in its block: the file image, the pixels and palette stored, and how they were made.
struct Fitted {
    std::vector<uint8_t> file;
    Indexed stored;
    std::string how;
};

constexpr float kDitherLevels[] = {1.0f, 0.5f, 0.0f};
const char* const kDitherNames[] = {"full", "half", "no"};

// The quantiser's mapping at one level of dithering, numbered for short data.
Indexed MapForBlock(Quantiser& quantiser, float dithering, const Picture& p, bool whiteAtZero,
                    const Lettering* lettering = nullptr) {
    const int width = p.width, height = p.height;
    Indexed stored = quantiser.Map(dithering);
    if (lettering != nullptr) KeepLettering(stored, p, *lettering);
    const size_t entries = stored.pal8.size() / 3;
    stored.pal8.resize(768, 0);
    if (whiteAtZero) PlaceWhiteAtZero(stored, entries);
    OrderForShortData(stored, width, height, whiteAtZero);
    return stored;
}

void Encode(const Picture& p, uint32_t blockBytes, Fitted& fitted) {
    const Indexed& stored = fitted.stored;
    fitted.file =
        EncodePcx(stored.pixels.data(), p.width, p.height, stored.pal8.data(), blockBytes);
    if (fitted.file.empty()) {
        Fail(p.path + ": internal error: cannot bring the PCX data to " +
             std::to_string(qv7::PcxDataRoom(blockBytes)) + " bytes");
    }
}

// Turns the picture into its block, a PCX file image of `blockBytes` bytes. A true-colour
// picture is mapped onto the quantiser's palette, with less dithering when it does not fit.
// A picture that does not fit is refused, or, with `mayGiveUp`, gives an empty file.
Fitted FitPicture(const Picture& p, const char* block, uint32_t blockBytes, Quantiser* quantiser,
                  bool whiteAtZero, bool mayGiveUp = false, const Lettering* lettering = nullptr) {
    Fitted fitted;
    Indexed& stored = fitted.stored;
    std::string& how = fitted.how;
    const uint32_t room = qv7::PcxDataRoom(blockBytes);
    uint32_t shortest = 0;
    if (p.indexed) {
        stored.pixels = p.pixels;
        stored.pal8 = p.pal8;
        how = "indexed, stored index for index";
        shortest = PcxShortestData(stored.pixels.data(), p.width, p.height);
        if (shortest > room && mayGiveUp) return fitted;
        if (shortest > room) FailToFit(p, block, shortest, room, false);
    } else {
        for (int i = 0; i < 3; ++i) {
            stored = MapForBlock(*quantiser, kDitherLevels[i], p, whiteAtZero, lettering);
            shortest = PcxShortestData(stored.pixels.data(), p.width, p.height);
            if (quantiser->exact()) {
                how = "true colour of at most 256 colours, stored exactly";
                if (shortest > room && mayGiveUp) return fitted;
                if (shortest > room) FailToFit(p, block, shortest, room, true);
                break;
            }
            how = "true colour, quantised to 256 colours with " + std::string(kDitherNames[i]) +
                  " dithering";
            if (shortest <= room) break;
            if (i == 2 && mayGiveUp) return fitted;
            if (i == 2) FailToFit(p, block, shortest, room, true);
            Note(p.path + ": with " + kDitherNames[i] + " dithering the PCX data takes " +
                 std::to_string(shortest) + " bytes, the " + block + " block has room for " +
                 std::to_string(room) + "; trying again with " + kDitherNames[i + 1] +
                 " dithering");
        }
    }
    Encode(p, blockBytes, fitted);
    how += ", " + std::to_string(shortest) + " of " + std::to_string(room) + " bytes of PCX data";
    return fitted;
}

std::string Levels(double levels) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", levels);
    return text;
}

std::string ColourName(const uint8_t* rgb) {
    if (IsWhite(rgb)) return "white";
    if (rgb[0] < 4 && rgb[1] < 4 && rgb[2] < 4) return "black";
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    return text;
}

// The background made for the text: the band dithered less until the picture fits.
Fitted FitTextBackground(const Picture& p, TextBackground& made) {
    const uint32_t blockBytes = qv7::kBackgroundBlockBytes;
    const uint32_t room = qv7::PcxDataRoom(blockBytes);
    Fitted fitted;
    uint32_t shortest = 0;
    int level = 0;
    std::string runs;
    for (;; ++level) {
        fitted.stored = made.Map(kDitherLevels[level]);
        shortest = PcxShortestData(fitted.stored.pixels.data(), p.width, p.height);
        if (shortest <= room) break;
        if (level == 2) {
            // Even undithered, too much detail: the band's rows are cut into runs of a colour.
            Note(p.path + ": without dithering the PCX data takes " + std::to_string(shortest) +
                 " bytes, the background block has room for " + std::to_string(room) +
                 "; trying again with the text band's rows cut into runs of one colour");
            fitted.stored = made.MapIntoRuns(std::move(fitted.stored), room);
            if (fitted.stored.pixels.empty()) FailToFit(p, "background", shortest, room, true);
            shortest = PcxShortestData(fitted.stored.pixels.data(), p.width, p.height);
            runs = ", its rows cut into runs of one colour";
            break;
        }
        Note(p.path + ": with " + kDitherNames[level] + " dithering in the text band the PCX " +
             "data takes " + std::to_string(shortest) + " bytes, the background block has room " +
             "for " + std::to_string(room) + "; trying again with " + kDitherNames[level + 1] +
             " dithering");
    }
    const int band = qv7::kTextWindowTop, bandEnd = qv7::kTextWindowTop + qv7::kTextWindowRows;
    fitted.how = "true colour; the text band (rows " + std::to_string(band) + " to " +
                 std::to_string(bandEnd - 1) + ") in " + std::to_string(kBandEntries) +
                 " colours with " + kDitherNames[level] + " dithering" + runs + ", " +
                 (made.darkened() ? "darkened" : "lightened") + " by " +
                 Levels(made.scrimLevels()) + " levels a channel on average under " +
                 ColourName(made.text()) + " text (entries " + std::to_string(256 - kBandEntries) +
                 " to 255); rows 0 to " + std::to_string(band - 1) + " and " +
                 std::to_string(bandEnd) + " to " + std::to_string(qv7::kScreenHeight - 1) +
                 " in " + std::to_string(kEdgeEntries) + " colours of their own, " +
                 Levels(EdgeError(p, fitted.stored)) + " levels a channel from the picture; " +
                 std::to_string(shortest) + " of " + std::to_string(room) + " bytes of PCX data";
    Encode(p, blockBytes, fitted);
    return fitted;
}

// The title simplified until it fits, its fine detail and its lettering kept, with what was
// done told in `how`; `shortest` is the length of its data before. A title whose detail alone
// cannot fit is refused with the figures.
Picture SimplifyTitle(const Picture& title, uint32_t shortest, const Lettering& lettering,
                      std::string& how, std::vector<Box>& gaveWay) {
    const uint32_t room = qv7::PcxDataRoom(qv7::kTitleBlockBytes);
    const Simplified simple = SimplifyToFit(title, room, lettering.exact);
    const Detail& detail = simple.detail;
    if (!simple.fits) {
        Fail(title.path + ": the title cannot keep its fine detail and fit (--fit): its " +
             Count(detail.pixels, "pixel") + " of detail (lettering, outlines, thin lines" +
             (lettering.pixels > 0 ? ", the opaque pixels of --lettering" : "") + ") take " +
             std::to_string(detail.bytes) + " bytes of PCX data on their own, and " +
             "with everything else in the longest runs the title takes " +
             std::to_string(simple.leastBytes) + " bytes; the title block has room for " +
             std::to_string(room) + ". Use less or larger lettering, fewer outlines, or " +
             "lettering over calmer parts of the picture (--lettering keeps a layer of it " +
             "exact and lets the picture under it be simplified)");
    }
    const std::string kept = detail.pixels == 0
                                 ? "no fine detail found"
                                 : Count(detail.pixels, "pixel") +
                                       " of fine detail kept (a contrast of " +
                                       std::to_string(detail.contrast) + " levels or more, " +
                                       std::to_string(detail.bytes) + " bytes on their own)";
    how = "simplified to fit (--fit): " + kept + "; " + std::to_string(simple.colours) +
          " colours, runs of " + Levels(simple.runLength) +
          " pixels on average along the rows, no dithering; " + Levels(simple.error) +
          " levels a channel from the picture on average (quantised, its PCX data took " +
          std::to_string(shortest) + " bytes)";
    gaveWay = detail.gaveWay;
    if (!gaveWay.empty()) {
        constexpr size_t kMostNamed = 6;
        std::string boxes;
        for (size_t i = 0; i < gaveWay.size() && i < kMostNamed; ++i) {
            boxes += (i == 0 ? "" : "; ") + DescribeBox(gaveWay[i]);
        }
        if (gaveWay.size() > kMostNamed) {
            boxes += "; and " + Count(gaveWay.size() - kMostNamed, "region") + " more";
        }
        Warn(title.path + ": to fit, detail of less contrast than " +
             std::to_string(detail.contrast) + " levels gave way to flat runs in " + boxes +
             " (--fit-report FILE.png shows where)");
    }
    return simple.picture;
}

// The animation covers its window of the title while it runs: lettering there is hidden.
void WarnOfLetteringUnderAnimation(const std::string& path, const Lettering& lettering) {
    size_t hidden = 0;
    for (int y = qv7::kAnimationY; y < qv7::kAnimationY + qv7::kFrameHeight; ++y) {
        for (int x = qv7::kAnimationX; x < qv7::kAnimationX + qv7::kFrameWidth; ++x) {
            hidden += lettering.exact[size_t(y) * qv7::kScreenWidth + x];
        }
    }
    if (hidden == 0) return;
    Warn(path + ": " + Count(hidden, "opaque pixel") + " of the lettering lie in the animation's " +
         "window (x " + std::to_string(qv7::kAnimationX) + "-" +
         std::to_string(qv7::kAnimationX + qv7::kFrameWidth - 1) + ", y " +
         std::to_string(qv7::kAnimationY) + "-" +
         std::to_string(qv7::kAnimationY + qv7::kFrameHeight - 1) +
         "), which the frames cover while the animation runs");
}

// The shortest data of a true-colour title quickly quantised without dithering: far more than
// the room means that no dithering level of the careful palette fits either.
uint32_t QuickShortest(const Picture& title) {
    Quantiser quick(title, {}, 255, 10);
    const Indexed plain = MapForBlock(quick, 0, title, true);
    return PcxShortestData(plain.pixels.data(), title.width, title.height);
}

// An indexed frame is stored index for index when every colour it uses shows the same through
// the title's palette (colour 0 may also be meant as the white it shows).
bool SharesTitlePalette(const Picture& frame, const std::vector<uint8_t>& titlePal8) {
    if (!frame.indexed) return false;
    bool used[256] = {};
    for (uint8_t v : frame.pixels) used[v] = true;
    for (int e = 0; e < 256; ++e) {
        if (!used[e]) continue;
        const uint8_t* mine = &frame.pal8[3 * e];
        const uint8_t* title = &titlePal8[3 * e];
        const bool same = mine[0] >> 2 == title[0] >> 2 && mine[1] >> 2 == title[1] >> 2 &&
                          mine[2] >> 2 == title[2] >> 2;
        if (!same && !(e == 0 && IsWhite(mine))) return false;
    }
    return true;
}

// The palette block: the file given, or the record of the letters laid when there are any,
// else the title's palette (nothing shows the block's content; the palette in the DAC's 6 bits
// fits it).
std::vector<uint8_t> PaletteBlock(const std::string& path, const std::vector<uint8_t>& titlePal8,
                                  const std::vector<qv7::LaidLetter>& letters) {
    std::vector<uint8_t> laid;
    if (!letters.empty()) laid = qv7::LaidLettersBlock(letters);
    if (path.empty() && laid.empty()) {
        std::vector<uint8_t> block(768);
        for (int i = 0; i < 768; ++i) block[i] = titlePal8[i] >> 2;
        return block;
    }
    if (path.empty()) return laid;
    std::vector<uint8_t> block = ReadWholeFile(path, 1 << 20);
    if (block.size() != qv7::kPaletteBlockBytes) {
        Fail(path + ": " + std::to_string(block.size()) + " bytes; the palette block takes " +
             "exactly 768");
    }
    if (!laid.empty() && block != laid) {
        Fail(path + ": the palette block holds the record of the letters laid into free " +
             "codes, by which the web page decodes the info text; leave out --palette-block");
    }
    return block;
}

// How well the info text `info` (lines of letters when there is none) reads over the stored
// background, as a line of output, and a warning with the fix where it does not.
void ReportLegibility(const std::string& path, const Indexed& background,
                      const std::vector<uint8_t>& font, const std::vector<uint8_t>& info) {
    const Legibility legibility =
        MeasureLegibility(background.pixels.data(), background.pal8.data(), font.data(), info);
    Tell("text: " + DescribeLegibility(legibility));
    if (legibility.share() < kLegibleShareAim) Warn(path + ": " + LegibilityFix(legibility));
}

// A picture brought to the size it must have, with a note if it was not of it.
Picture AtSize(const Picture& picture, int width, int height, bool crop) {
    std::string note;
    Picture sized = ToSize(picture, width, height, crop, note);
    if (!note.empty()) {
        Note(picture.path + ": " + note + " (it must be " + std::to_string(width) + "x" +
             std::to_string(height) + ")");
    }
    return sized;
}

// One line on the codes of code page 437 the font has no glyph for: how many, and which of them
// the info text uses (the glyphs laid there excepted), or all of them with --verbose.
void WarnBlankGlyphs(const BuildOptions& options, const LoadedFont& font,
                     const std::optional<InfoText>& text) {
    if (font.lacking.empty()) return;
    std::vector<bool> laid(kFontGlyphs, false);
    if (text) {
        for (const auto& entry : text->placed) laid[size_t(entry.first)] = true;
    }
    Listing named(options.verbose ? font.lacking.size() : InfoText::kListed);
    for (int code : font.lacking) {
        if (options.verbose || (text && text->used[size_t(code)] && !laid[size_t(code)]))
            named.Add(Hex(code) + " (" + CodePoint(encodings::kCp437ToUnicode[code]) + ")");
    }
    std::string line = options.font + ": no glyph for " + Count(font.lacking.size(), "character") +
                       " of code page 437, drawn blank";
    if (options.verbose) {
        line += ": " + named.text();
    } else if (named.count() > 0) {
        line += "; the text uses " + std::to_string(named.count()) + " of them: " + named.text();
    } else {
        line += std::string(text ? ", none of them in the text" : "") + " (--verbose names them)";
    }
    Warn(line);
}

// The info text made for `font`: characters of its own laid into codes the text leaves free,
// their glyphs put there in `glyphs`.
InfoText MakeTextForFont(const BuildOptions& options, const LoadedFont& font,
                         std::vector<uint8_t>& glyphs) {
    OwnLetters own;
    for (const auto& entry : font.characters) own.characters.insert(entry.first);
    own.blank = font.lacking;
    const InfoText made =
        MakeInfoText(ReadWholeFile(options.text, kMaxTextFileBytes, "an info text"), options.text,
                     options.from, false, &own);
    RefuseUnlaidText(made, options.text);
    for (const auto& [code, c] : made.placed) {
        const auto& rows = font.characters.at(c);
        std::copy(rows.begin(), rows.end(), glyphs.begin() + code * kGlyphBytes);
    }
    return made;
}

// The animation's frames at their size, each brought to it as it is read: the pictures of a
// folder, or the images of an animated GIF.
std::vector<Picture> ReadFrames(const BuildOptions& options) {
    const PictureUse use{"a frame", kMaxFrameSide, qv7::kFrameWidth, qv7::kFrameHeight,
                         options.crop};
    auto atSize = [&](Picture&& frame) {
        return AtSize(frame, qv7::kFrameWidth, qv7::kFrameHeight, options.crop);
    };
    std::vector<Picture> frames;
    std::error_code error;
    if (fs::is_directory(options.frames, error)) {
        for (const std::string& path : FrameFiles(options.frames)) {
            frames.push_back(atSize(LoadPicture(path, use)));
        }
        return frames;
    }
    const std::vector<uint8_t> file = ReadWholeFile(options.frames, kMaxGifFileBytes);
    if (!IsGif(file)) {
        Fail(options.frames + ": neither a folder of pictures nor an animated GIF file");
    }
    const int most = qv7::kFrameCount;
    GifFrames gif = ReadGifFrames(file, options.frames, use, most, atSize);
    if (gif.images != 10 && gif.images != most) {
        Fail(options.frames + ": " + std::to_string(gif.images) +
             " images; the animation needs 10 or 11");
    }
    return std::move(gif.frames);
}

// The farewell made for `font` after the info text `text`: the text's letters at their codes
// from 80h on, its own laid into codes from 80h on that neither text uses, their glyphs put
// there in `glyphs`.
InfoText MakeFarewellForFont(const BuildOptions& options, const LoadedFont& font,
                             const InfoText& text, std::vector<uint8_t>& glyphs) {
    OwnLetters own;
    for (const auto& entry : font.characters) own.characters.insert(entry.first);
    own.blank = font.lacking;
    own.taken = text.used;
    own.farewell = true;
    for (const auto& [code, c] : text.placed) {
        if (code >= 0x80) own.laid.emplace_back(code, c);
    }
    const InfoText made =
        MakeFarewell(ReadWholeFile(options.farewell, kMaxFarewellFileBytes, "a farewell"),
                     options.farewell, options.from, &own);
    for (const auto& [code, c] : made.placed) {
        const auto& rows = font.characters.at(c);
        std::copy(rows.begin(), rows.end(), glyphs.begin() + code * kGlyphBytes);
    }
    return made;
}

// The letters laid for the texts, each code once, for the palette block's record.
std::vector<qv7::LaidLetter> LaidLetters(const std::optional<InfoText>& text,
                                         const std::optional<InfoText>& farewell) {
    std::map<int, uint32_t> byCode;
    for (const auto* made : {&text, &farewell}) {
        if (*made) byCode.insert((*made)->placed.begin(), (*made)->placed.end());
    }
    std::vector<qv7::LaidLetter> letters;
    for (const auto& [code, c] : byCode) letters.push_back({uint8_t(code), c});
    return letters;
}

// Every file the build reads, for the test that no output is one of them: a folder of frames
// by each of its entries.
std::vector<Input> BuildInputs(const BuildOptions& options) {
    std::vector<Input> inputs = {{"the font", options.font},
                                 {"the title", options.title},
                                 {"the background", options.background},
                                 {"the frames", options.frames}};
    if (!options.paletteBlock.empty())
        inputs.push_back({"the palette block", options.paletteBlock});
    if (!options.lettering.empty()) inputs.push_back({"the lettering", options.lettering});
    if (!options.text.empty()) inputs.push_back({"the text", options.text});
    if (!options.farewell.empty()) inputs.push_back({"the farewell", options.farewell});
    std::error_code error;
    if (fs::is_directory(options.frames, error)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(options.frames, error))
            inputs.push_back({"a frame", entry.path().string()});
    }
    return inputs;
}

// Where the info text made with the font goes: "qv7_inf.dat" beside the archive unless given.
std::string TextOutPath(const BuildOptions& options) {
    return options.textOut.empty() ? (fs::path(options.out).parent_path() / qv7::kInfoName).string()
                                   : options.textOut;
}

// Where the farewell made with the font goes: "qv7_end.dat" beside the archive.
std::string FarewellOutPath(const BuildOptions& options) {
    return (fs::path(options.out).parent_path() / qv7::kFarewellName).string();
}

// Every file the build writes: the archive, and the info text and farewell when there are.
std::vector<Input> BuildOutputs(const BuildOptions& options) {
    std::vector<Input> outputs = {{"the archive", options.out}};
    if (!options.text.empty()) outputs.push_back({"the info text", TextOutPath(options)});
    if (!options.fitReport.empty()) outputs.push_back({"the fit report", options.fitReport});
    if (!options.farewell.empty()) outputs.push_back({"the farewell", FarewellOutPath(options)});
    return outputs;
}

}  // namespace

void Build(const BuildOptions& options) {
    RefuseClashes(BuildOutputs(options), BuildInputs(options));
    const LoadedFont font = ReadFont(
        options.font,
        options.fontEncoding.empty() ? nullptr : encodings::FindCodePage(options.fontEncoding));
    if (!options.fontEncoding.empty() && font.unicodeTable) {
        Warn(options.font + ": its Unicode table tells its layout; --font-encoding " +
             options.fontEncoding + " is not used");
    }
    std::vector<uint8_t> glyphs = font.glyphs;
    std::optional<InfoText> text;
    if (!options.text.empty()) text = MakeTextForFont(options, font, glyphs);
    std::optional<InfoText> farewell;
    if (text && !options.farewell.empty())
        farewell = MakeFarewellForFont(options, font, *text, glyphs);
    WarnBlankGlyphs(options, font, text);
    const int width = qv7::kScreenWidth, height = qv7::kScreenHeight;
    const PictureUse titleUse{"a title", kMaxScreenPictureSide, width, height, options.crop};
    const PictureUse backgroundUse{"a background", kMaxScreenPictureSide, width, height,
                                   options.crop};
    Picture title = AtSize(LoadPicture(options.title, titleUse), width, height, options.crop);
    const Picture background =
        AtSize(LoadPicture(options.background, backgroundUse), width, height, options.crop);
    const std::vector<Picture> frames = ReadFrames(options);
    // The lettering over the title, its opaque pixels kept exactly from here on.
    Lettering lettering;
    if (!options.lettering.empty()) {
        const PictureUse use{"the lettering", kMaxScreenPictureSide, width, height, false, true};
        lettering = DrawLettering(title, LoadPicture(options.lettering, use));
        WarnOfLetteringUnderAnimation(options.lettering, lettering);
    }
    const Picture source = title;

    // The title: a true-colour title gets a palette made for it and the frames together, with
    // entry 0 kept for the white it shows. With --fit, a title far too busy is simplified at
    // once, and one that misses by less once the dithering levels have been tried.
    std::vector<const Picture*> sharers;
    for (const Picture& f : frames) sharers.push_back(&f);
    std::string simplified;
    std::vector<Box> gaveWay;
    const uint32_t titleRoom = qv7::PcxDataRoom(qv7::kTitleBlockBytes);
    if (options.fit && !title.indexed) {
        const uint32_t quick = QuickShortest(title);
        if (quick > titleRoom + titleRoom / 4) {
            title = SimplifyTitle(title, quick, lettering, simplified, gaveWay);
        }
    }
    std::unique_ptr<Quantiser> titleQuantiser, backgroundQuantiser;
    if (!title.indexed) {
        titleQuantiser = std::make_unique<Quantiser>(title, sharers, 255, 0, lettering.colours);
    }
    Fitted titleFitted = FitPicture(title, "title", qv7::kTitleBlockBytes, titleQuantiser.get(),
                                    true, options.fit, &lettering);
    if (titleFitted.file.empty()) {
        const uint32_t shortest =
            PcxShortestData(titleFitted.stored.pixels.data(), title.width, title.height);
        title = SimplifyTitle(title, shortest, lettering, simplified, gaveWay);
        titleQuantiser = std::make_unique<Quantiser>(title, sharers, 255, 0, lettering.colours);
        titleFitted = FitPicture(title, "title", qv7::kTitleBlockBytes, titleQuantiser.get(), true,
                                 false, &lettering);
    }
    if (!simplified.empty()) titleFitted.how = simplified + "; " + titleFitted.how;
    if (lettering.pixels > 0) {
        titleFitted.how += "; the lettering's " + Count(lettering.pixels, "opaque pixel") + " in " +
                           Count(lettering.colours.size(), "colour") + " kept exactly";
    }

    // A background made here gets its text colour: the band in entries 0 to 31, the text over
    // them in entries 255 to 224, the rows the text never covers in entries of their own.
    const bool pairText = !background.indexed && options.textColour.mode != TextColour::kNone;
    Fitted backgroundFitted;
    if (pairText) {
        TextBackground made(background, options.textColour);
        backgroundFitted = FitTextBackground(background, made);
    } else {
        if (!background.indexed) {
            backgroundQuantiser =
                std::make_unique<Quantiser>(background, std::vector<const Picture*>{}, 256);
        } else if (options.textColourGiven) {
            Warn(background.path + ": indexed, so stored with its own palette: --text-colour " +
                 "changes nothing");
        }
        backgroundFitted = FitPicture(background, "background", qv7::kBackgroundBlockBytes,
                                      backgroundQuantiser.get(), false);
    }
    const Indexed& titleStored = titleFitted.stored;
    const Indexed& backgroundStored = backgroundFitted.stored;
    ArchiveBlocks blocks;
    blocks.title = std::move(titleFitted.file);
    blocks.background = std::move(backgroundFitted.file);
    WarnIfZeroNotWhite(title.path, titleStored.pixels, &titleStored.pal8[0]);

    // The frames, as they show: through the title's palette with entry 0 white.
    std::vector<uint8_t> shown = titleStored.pal8;
    shown[0] = shown[1] = shown[2] = 255;
    int asIs = 0;
    for (const Picture& frame : frames) {
        if (SharesTitlePalette(frame, titleStored.pal8)) {
            WarnIfZeroNotWhite(frame.path, frame.pixels, &frame.pal8[0]);
            blocks.frames.push_back(frame.pixels);
            ++asIs;
        } else {
            blocks.frames.push_back(MapOntoPalette(frame, shown.data()));
        }
    }
    if (blocks.frames.size() == 10) blocks.frames.push_back(blocks.frames[9]);

    blocks.font = glyphs;
    const std::vector<qv7::LaidLetter> laidLetters = LaidLetters(text, farewell);
    blocks.paletteBlock = PaletteBlock(options.paletteBlock, titleStored.pal8, laidLetters);
    // The archive and its info text go in place together: never a new archive beside an old
    // text, whose laid letters it would show wrongly.
    Outputs outputs;
    outputs.Add(options.out, AssembleArchive(blocks));
    if (text) outputs.Add(TextOutPath(options), text->file);
    if (!options.fitReport.empty()) {
        outputs.Add(options.fitReport,
                    FitReportPng(source, titleStored, gaveWay, options.fitReport));
    }
    if (farewell) outputs.Add(FarewellOutPath(options), farewell->file);
    outputs.Commit();

    Tell("font: " + options.font + ": " + DescribeFont(font));
    Tell("title: " + options.title + ": " + titleFitted.how);
    Tell("background: " + options.background + ": " + backgroundFitted.how);
    ReportLegibility(options.background, backgroundStored, glyphs,
                     text ? text->file : std::vector<uint8_t>{});
    Tell("frames: " + options.frames + ": " + std::to_string(frames.size()) + " pictures" +
         (frames.size() == 10 ? " (frame 10 is a copy of frame 9)" : "") + ", " +
         std::to_string(asIs) + " stored index for index, " +
         std::to_string(frames.size() - size_t(asIs)) + " mapped onto the title's palette");
    for (size_t k = 0; k < frames.size(); ++k) {
        const bool unseen = k == size_t(qv7::kAnimatedFrames);
        Tell("frame " + std::to_string(k) + ": " + frames[k].path +
             (unseen ? " (never shown: the animation loops frames 0 to 9)" : ""));
    }
    Tell("animation: frames 0 to 9 in a loop, each for " + std::to_string(qv7::kRetracesPerFrame) +
         " retraces, about 20 frames a second; the delays of an animated GIF are not used");
    const size_t laid = laidLetters.size();
    const std::string paletteBlock =
        !options.paletteBlock.empty() ? options.paletteBlock
        : laid > 0 ? "the record of " + Count(laid, "letter") + " laid into free codes, by " +
                         "which readers other than the viewer decode the info text"
                   : "the title's palette";
    Tell("palette block: " + paletteBlock);
    Tell("wrote " + options.out + ": " + std::to_string(qv7::kArchiveBytes) + " bytes");
    if (!options.fitReport.empty()) {
        Tell("wrote " + options.fitReport + ": the title as given and as stored, side by side" +
             (gaveWay.empty() ? "" : ", where detail gave way marked in magenta"));
    }
    if (text) {
        TextOptions written;
        written.in = options.text;
        written.out = TextOutPath(options);
        ReportText(*text, written);
    }
    if (farewell) {
        TextOptions written;
        written.in = options.farewell;
        written.out = FarewellOutPath(options);
        written.farewell = true;
        ReportText(*farewell, written);
    }
}

}  // namespace qv7pack
