// Unpacking: the pictures as the program decodes them, with the palettes as the file stores
// them (8-bit components); the frames with the title's palette, entry 0 white, as they show;
// the font with the characters of its codes, the letters laid into them among them.
#include "tools/qv7pack/commands/unpack.h"

#include <cstdio>
#include <filesystem>

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "shared/encodings/cp437.h"
#include "tools/files/files.h"
#include "tools/fonts/font_write.h"
#include "tools/messages/failure.h"
#include "tools/messages/wording.h"
#include "tools/pictures/png_io.h"
#include "tools/qv7pack/archive/picture_blocks.h"

namespace qv7pack {

namespace {

namespace fs = std::filesystem;

struct Output {
    std::string name;  // relative to the folder
    std::vector<uint8_t> bytes;
};

// Decodes a picture block; the palette comes from its last 768 bytes, as stored. Damage is
// told, and the picture written as the program would show it.
Indexed DecodePicture(const std::string& archivePath, const char* name, const uint8_t* block,
                      uint32_t size) {
    const PcxScan scan = ScanPcxData(block, size);
    if (scan.pixels < qv7::kPictureBytes) {
        Warn(archivePath + ": the " + name + "'s pixel data runs out after " +
             std::to_string(scan.pixels) + " of " + std::to_string(qv7::kPictureBytes) +
             " pixels; the rest is written as colour 0, as the program shows it");
    }
    return DecodePictureBlock(block, size);
}

}  // namespace

void Unpack(const std::string& archivePath, const std::string& folder) {
    const std::vector<uint8_t> archive = ReadWholeFile(archivePath, 64 << 20, "an archive");
    if (archive.size() < qv7::kArchiveBytes) {
        Fail(archivePath + ": " + std::to_string(archive.size()) + " bytes, " +
             std::to_string(qv7::kArchiveBytes - archive.size()) + " short of the " +
             std::to_string(qv7::kArchiveBytes) + " of an archive; run qv7pack check on it");
    }
    const uint8_t* data = archive.data();

    std::vector<Output> outputs;
    const Indexed title = DecodePicture(archivePath, "title picture", data + qv7::kTitleOffset,
                                        qv7::kTitleBlockBytes);
    const Indexed background =
        DecodePicture(archivePath, "background picture", data + qv7::kBackgroundOffset,
                      qv7::kBackgroundBlockBytes);
    outputs.push_back(
        {"title.png", EncodeIndexedPng(title.pixels.data(), 640, 480, title.pal8.data())});
    outputs.push_back({"background.png", EncodeIndexedPng(background.pixels.data(), 640, 480,
                                                          background.pal8.data())});
    std::vector<uint8_t> shown = title.pal8;
    shown[0] = shown[1] = shown[2] = 255;
    for (uint32_t k = 0; k < qv7::kFrameBlockCount; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame%02u.png", k);
        const uint8_t* frame = data + qv7::kFramesOffset + k * qv7::kFrameBlockBytes;
        outputs.push_back({name, EncodeIndexedPng(frame, 320, 200, shown.data())});
    }
    // The font's table names code page 437's characters but for the letters the palette block
    // records laid into codes.
    const uint8_t* font = data + qv7::kFontOffset;
    uint32_t characters[256];
    for (int code = 0; code < 256; ++code) characters[code] = encodings::kCp437ToUnicode[code];
    const std::vector<qv7::LaidLetter> laid = qv7::ReadLaidLetters(data + qv7::kPaletteBlockOffset);
    for (const qv7::LaidLetter& letter : laid) characters[letter.code] = letter.character;
    outputs.push_back({"font.psf", EncodePsf2(font, characters)});
    const GlyphSheet sheet = DrawGlyphSheet(font);
    outputs.push_back({"font.png", EncodeIndexedPng(sheet.pixels.data(), GlyphSheet::kWidth,
                                                    GlyphSheet::kHeight, sheet.pal8.data())});

    // Nothing already there is replaced: all names are tested before the first is written,
    // and the folder is made whole or not at all.
    std::error_code error;
    for (const Output& o : outputs) {
        const fs::path path = fs::path(folder) / o.name;
        if (fs::symlink_status(path, error).type() != fs::file_type::not_found) {
            Fail(path.string() + ": already exists; unpack into a new or empty folder");
        }
    }
    Outputs written;
    written.MakeFolder((fs::path(folder) / "frames").string());
    for (const Output& o : outputs)
        written.Add((fs::path(folder) / o.name).string(), o.bytes, false);
    written.Commit();
    const std::string laidIn =
        laid.empty() ? ""
                     : " (its Unicode table naming the " + Count(laid.size(), "letter") +
                           " the palette block records laid into free codes)";
    Tell("unpacked " + archivePath + " into " + folder +
         ": title.png, background.png, frames/frame00.png to frame10.png, font.psf" + laidIn +
         ", font.png");
}

}  // namespace qv7pack
