// Checking an archive block by block, as the program reads it: the size, the font, the frames
// and each picture's header, marker and run-length data.
#include "tools/qv7pack/commands/check.h"

#include <algorithm>

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "format/little_endian.h"
#include "shared/encodings/cp437.h"
#include "tools/files/files.h"
#include "tools/messages/report.h"
#include "tools/messages/wording.h"
#include "tools/pictures/picture.h"
#include "tools/qv7pack/archive/picture_blocks.h"
#include "tools/qv7pack/text/infotext.h"
#include "tools/qv7pack/text/legibility.h"

namespace qv7pack {

namespace {

// The largest files check reads: the archive with far more than its blocks, an info text of
// several times the lines the program lays out.
constexpr uint64_t kMaxArchiveFileBytes = 64 << 20;
constexpr uint64_t kMaxInfoFileBytes = 64 << 20;
constexpr size_t kListedLetters = 20;  // how many laid letters check names

// A glyph is 16 bytes, one per row, so the one for code c starts at c * 16: 'A' (41h) fills bytes
// 1040 to 1055. It counts as blank when all 16 bytes are zero. The caller must have made sure that
// 4096 bytes are there.
void CheckFont(const uint8_t* font, Report& report) {
    int blank = 0;
    std::string blankPrintable;
    for (int code = 0; code < 256; ++code) {
        bool set = false;
        for (int r = 0; r < 16; ++r) set |= font[code * 16 + r] != 0;
        if (set) continue;
        ++blank;
        // Only 21h to 7Eh are named. The space is rightly blank, and codes outside ASCII would not
        // read well in the message; they still count in the total.
        if (code > 0x20 && code < 0x7F) blankPrintable += char(code);
    }
    report.Line("font", "4096 bytes at 0, " + std::to_string(256 - blank) + " glyphs drawn, " +
                            std::to_string(blank) + " blank");
    // Tested first, so that a wholly empty font gives this one problem and not also a warning
    // listing the whole printable range.
    if (blank == 256) {
        report.Problem("font", "every glyph is blank: no text shows");
    } else if (!blankPrintable.empty()) {
        report.Warning("font", "blank glyphs for printable characters: " + blankPrintable);
    }
}

// The palette block's record of the letters laid into free codes of the font.
void CheckLaidLetters(const std::string& name, const uint8_t* block, Report& report) {
    // The list can be shorter than the count byte in the block says; the comparison further down
    // turns that difference into a warning.
    const std::vector<qv7::LaidLetter> letters = qv7::ReadLaidLetters(block);
    Listing listed(kListedLetters);
    for (const qv7::LaidLetter& letter : letters) {
        std::string character;
        encodings::AppendUtf8(character, letter.character);
        listed.Add(CodePoint(letter.character) + " " + character + " at " + Hex(letter.code));
    }
    report.Line(name, "the record of " + Count(letters.size(), "letter") +
                          " laid into free codes, by which readers other than the viewer " +
                          "decode the info text" + (letters.empty() ? "" : ": " + listed.text()));
    // The count is taken straight from the block, to be held against what could be read. A count
    // of 12 with 10 letters read reports 2 that lie past the end or name no letter.
    const uint32_t counted = block[qv7::kLaidLettersCountOffset];
    if (counted != letters.size()) {
        report.Warning(name, "the record counts " + Count(counted, "letter") + ", of which " +
                                 std::to_string(counted - letters.size()) + " lie past the " +
                                 "block's end or name no letter; the web page " +
                                 "decodes their codes as code page 437");
    }
}

// Compares the header fields with those of a 640x480 picture of 256 colours. Differences are
// gathered into one warning and are no problem, since the program itself goes by the block's fixed
// size and place. Reads up to byte 67, so the block must be present in full.
void CheckHeader(const std::string& name, const uint8_t* file, Report& report) {
    struct Field {
        const char* what;
        int value;
        int expected;
    };
    // The edges are inclusive coordinates, hence 639 and 479 for 640 by 480 pixels. The 16-bit
    // fields are stored low byte first and go through Get16, which also spares them any alignment
    // needs.
    const Field fields[] = {
        {"manufacturer", file[0], 0x0A},
        {"version", file[1], 5},
        {"encoding", file[2], 1},
        {"bits per pixel", file[3], 8},
        {"left edge", qv7::Get16(file + 4), 0},
        {"top edge", qv7::Get16(file + 6), 0},
        {"right edge", qv7::Get16(file + 8), 639},
        {"bottom edge", qv7::Get16(file + 10), 479},
        {"planes", file[65], 1},
        {"bytes per line", qv7::Get16(file + 66), 640},
    };
    std::string wrong;
    for (const Field& f : fields) {
        if (f.value == f.expected) continue;
        // A version of 2 and 3 planes, for example, give "version 2 (5 expected), planes 3 (1
        // expected)".
        wrong += (wrong.empty() ? "" : ", ") + std::string(f.what) + " " + std::to_string(f.value) +
                 " (" + std::to_string(f.expected) + " expected)";
    }
    if (wrong.empty()) {
        report.Line(name,
                    "header: PCX version 5, run-length encoded, 640x480, 8 bits, 1 plane, "
                    "640 bytes per line");
    } else {
        report.Warning(name, "header: " + wrong + "; the program reads no header field, other " +
                                 "readers do");
    }
}

// Checks the picture's header, marker and data; returns the picture as the program shows it.
Indexed CheckPicture(const qv7::ArchiveBlock& block, const uint8_t* file, Report& report) {
    report.Line(block.name,
                std::to_string(block.size) + " bytes at " + std::to_string(block.offset));
    CheckHeader(block.name, file, report);
    // The marker's place follows from the block's size, not from where the pixel data ends. A
    // picture file of another size put into the block therefore shows up here, with some other
    // byte in the marker's place.
    const uint32_t markerAt = qv7::PcxMarkerOffset(block.size);
    const uint8_t marker = file[markerAt];
    if (marker != qv7::kPcxPaletteMarker) {
        // The check goes on after this, as the pixel data can still be scanned and its own faults
        // are worth telling in the same pass.
        report.Problem(block.name, "the byte in front of the palette is " + Hex(marker) +
                                       ", not the marker 0Ch: the block is not a PCX file of " +
                                       "exactly " + std::to_string(block.size) + " bytes");
    }
    const PcxScan scan = ScanPcxData(file, block.size);
    // The four cases go by where the scan stopped, and this one must come first: with too few
    // pixels the end position says nothing about how the picture closes.
    if (scan.pixels < qv7::kPictureBytes) {
        report.Problem(block.name, "the pixel data runs out at the marker after " +
                                       std::to_string(scan.pixels) + " of " +
                                       std::to_string(qv7::kPictureBytes) +
                                       " pixels; the rest shows as colour 0");
    } else if (scan.end > markerAt) {
        // The length is counted up to the marker, not to scan.end, which lies beyond it here
        // because the last run has used the marker as its value byte.
        report.Line(block.name, "pixel data: " + std::to_string(qv7::kPictureBytes) +
                                    " pixels in " +
                                    std::to_string(markerAt - qv7::kPcxHeaderBytes) +
                                    " bytes, the last run's value being the marker byte");
        report.Warning(block.name, "the last run takes its value from the marker in front of " +
                                       std::string("the palette; the program draws it so, ") +
                                       "readers that stop at the marker do not");
    } else if (scan.end == markerAt) {
        report.Line(block.name, "pixel data: " + std::to_string(qv7::kPictureBytes) +
                                    " pixels in " + std::to_string(scan.end - 128) +
                                    " bytes, ending right at the marker");
    } else {
        report.Line(block.name, "pixel data: " + std::to_string(qv7::kPictureBytes) +
                                    " pixels in " + std::to_string(scan.end - 128) + " bytes");
        // With the data ending at 9990 and the marker at 10000, for example, 10 bytes are
        // reported. The program is not troubled by them, as it finds the palette from the block's
        // size.
        report.Warning(block.name, Count(markerAt - scan.end, "byte") + " between the " +
                                       "pixel data and the marker; readers that take the " +
                                       "palette right after the last pixel show wrong colours");
    }
    // This and the next test stand apart from the cases above, so a picture may get these warnings
    // along with any of those results. A run byte has its two top bits set and the count in the
    // low six, which makes C0h a run of none.
    if (scan.zeroRuns > 0) {
        report.Warning(block.name, Count(scan.zeroRuns, "run") + " of count 0 (C0h); " +
                                       "the program skips them, other readers may not");
    }
    // A run of 40 pixels starting at column 620 is such a run: 20 pixels end one line and 20 begin
    // the next.
    if (scan.crossingRuns > 0) {
        report.Warning(block.name, Count(scan.crossingRuns, "run") + " crossing the end " +
                                       "of a scan line; the program draws them, some other " +
                                       "readers do not");
    }
    // Decoded whatever was reported above, since the caller needs the pixels and palette for the
    // white and legibility checks.
    return DecodePictureBlock(file, block.size);
}

// Colour 0 shows white from the first frame on.
void CheckWhite(const std::string& name, const std::vector<uint8_t>& pixels,
                const uint8_t* titlePal8, Report& report) {
    // titlePal8 points at the start of the title's palette, so IsWhite and Rgb below both look at
    // colour 0. Nothing is told if the picture has no such pixel or if the title's colour 0 is
    // white anyway.
    size_t n = 0;
    for (uint8_t v : pixels) n += v == 0;
    if (n == 0 || IsWhite(titlePal8)) return;
    report.Warning(name, std::to_string(n) + " pixels of colour 0, which shows white during " +
                             "the animation, not the title palette's " + Rgb(titlePal8));
}

// What a file that is no data archive is, told from how it begins, or empty when it may be an
// archive: every archive holds a PCX picture at the title's offset, and a cut one begins with
// a font, which none of these kinds of files does.
std::string OtherKind(const std::vector<uint8_t>& file) {
    const size_t n = file.size();
    // Comes before the signatures, so a file with the PCX byte in the title's place is taken for
    // an archive however its font begins. The size test guards the index.
    if (n > qv7::kTitleOffset && file[qv7::kTitleOffset] == 0x0A) return "";
    auto starts = [&](std::initializer_list<uint8_t> magic) {
        return n >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
    };
    if (starts({0x89, 'P', 'N', 'G'})) return "a PNG picture";
    if (starts({'G', 'I', 'F', '8'})) return "a GIF picture";
    if (starts({0xFF, 0xD8, 0xFF})) return "a JPEG picture";
    // 0Ah alone is also a line feed, so a text may begin with it. The version and encoding bytes
    // settle it: a line feed followed by 'A' (65) is no version up to 5 and falls through to the
    // text test. The length test also covers reading bytes 1 and 2.
    if (starts({0x0A}) && n >= 128 && file[1] <= 5 && file[2] == 1) return "a PCX picture";
    if (starts({0x36, 0x04}) || starts({0x72, 0xB5, 0x4A, 0x86})) return "a PSF font";
    if (starts({0x1F, 0x8B})) return "a gzip file";
    if (starts({'P', 'K', 0x03, 0x04})) return "a ZIP file";
    // Without this an empty file would pass the loop below and be called a text; this way it is
    // reported as too short.
    if (n == 0) return "";
    for (uint8_t b : file) {
        // One control byte other than tab, line feed, carriage return or the DOS end mark 1Ah
        // rules out a text. Bytes from 80h up are let through, so texts in code pages or UTF-8 are
        // recognised, while UTF-16 with Latin letters is not, for its zero bytes.
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != 0x1A) return "";
    }
    return "a text";
}

}  // namespace

// Only reads the files, each up to its limit, and leaves the checking to CheckData, which works on
// bytes in memory. Without an info text path, info stays empty.
bool Check(const std::string& archivePath, const std::string& infoTextPath,
           uint32_t memoryMegabytes) {
    const std::vector<uint8_t> archive =
        ReadWholeFile(archivePath, kMaxArchiveFileBytes, "an archive");
    std::vector<uint8_t> info;
    if (!infoTextPath.empty())
        info = ReadWholeFile(infoTextPath, kMaxInfoFileBytes, "an info text");
    return CheckData(archivePath, archive, infoTextPath, info, memoryMegabytes);
}

bool CheckData(const std::string& archivePath, const std::vector<uint8_t>& archive,
               const std::string& infoTextPath, const std::vector<uint8_t>& info,
               uint32_t memoryMegabytes) {
    Report report;

    const uint64_t size = archive.size();
    const std::string other = OtherKind(archive);
    if (!other.empty()) {
        // A text is most likely the info text given in the archive's place, so the message then
        // shows the right order of arguments, with this very path as the second.
        report.Problem(archivePath,
                       "not a data archive but " + other + " (" + std::to_string(size) +
                           " bytes); an archive is made by qv7pack build" +
                           (other == "a text" ? "; an info text is checked after its archive: "
                                                "qv7pack check qv7_inv.dat " +
                                                    archivePath
                                              : ""));
        return report.Finish();
    }
    // A short file does not end the check: the loop below still examines the blocks that are whole
    // and names the one that is cut.
    if (size < qv7::kArchiveBytes) {
        report.Problem(archivePath, std::to_string(size) + " bytes, " +
                                        std::to_string(qv7::kArchiveBytes - size) +
                                        " short of the " + std::to_string(qv7::kArchiveBytes) +
                                        " the program reads");
    } else {
        report.Line(archivePath, std::to_string(size) + " bytes");
        if (size > qv7::kArchiveBytes) {
            report.Warning(archivePath, "the last " + std::to_string(size - qv7::kArchiveBytes) +
                                            " bytes lie past the blocks and are never read");
        }
    }

    const uint8_t* data = archive.data();
    // Set when the loop reaches the font, then used for the background's legibility and for the
    // info text. It stays null if the file ends within the font block.
    const uint8_t* font = nullptr;
    // The blocks in the order the program reads them.
    for (uint32_t index = 0; index < qv7::kArchiveBlockCount; ++index) {
        const qv7::ArchiveBlock& block = qv7::kArchiveBlocks[index];
        // The sum is made in 64 bits so that it cannot wrap. A file of 4500 bytes holds the font
        // but only 404 of the palette block's 768 bytes, and one ending before a block has 0 of
        // it.
        if (size < uint64_t(block.offset) + block.size) {
            const uint64_t present = size > block.offset ? size - block.offset : 0;
            report.Problem(block.name, "cut short: " + std::to_string(present) + " of " +
                                           std::to_string(block.size) + " bytes; the program " +
                                           "stops here with '" +
                                           qv7::DamagedArchiveLine(block.name) + "'");
            // Leaves the loop, not just this block, as the program gets no further either; later
            // blocks are not looked at.
            break;
        }
        const uint8_t* at = data + block.offset;
        switch (index) {
            case qv7::kFontBlock:
                font = at;
                CheckFont(font, report);
                break;
            case qv7::kPaletteBlock:
                report.Line(block.name, "768 bytes at 4096, never shown");
                if (qv7::RecordsLaidLetters(at)) CheckLaidLetters(block.name, at, report);
                break;
            case qv7::kTitleBlock: {
                const Indexed title = CheckPicture(block, at, report);
                CheckWhite(block.name, title.pixels, title.pal8.data(), report);
                // The frames are checked here because the title's palette is at hand. This comes
                // ahead of their own turn in the loop, so the size test has covered only the
                // title: it holds as long as the frames lie before the title's end in the file.
                for (uint32_t k = 0; k < qv7::kAnimatedFrames; ++k) {
                    const qv7::ArchiveBlock& frame = qv7::kArchiveBlocks[qv7::kFirstFrameBlock + k];
                    const uint8_t* pixels = data + frame.offset;
                    CheckWhite(frame.name, std::vector<uint8_t>(pixels, pixels + frame.size),
                               title.pal8.data(), report);
                }
                break;
            }
            case qv7::kBackgroundBlock: {
                const Indexed background = CheckPicture(block, at, report);
                // Needs the font, so the font block must come before the background in the table.
                // The info text goes in as well, and is empty when none was given.
                const Legibility legibility =
                    MeasureLegibility(background.pixels.data(), background.pal8.data(), font, info);
                report.Line(block.name, "text: " + DescribeLegibility(legibility));
                if (legibility.share() < kLegibleShareAim) {
                    report.Warning(block.name, LegibilityFix(legibility));
                }
                break;
            }
            // One line stands for all the frames. The later ones fall to the default case, yet
            // each still passes the size test above, which is how a cut frame is found.
            case qv7::kFirstFrameBlock:
                report.Line("frames", "11 of 64000 bytes from 4864; frame 10 is never shown");
                break;
            default:  // the frames after the first
                break;
        }
    }

    // Goes by the path and not by the bytes, so an info text that was named but is empty is
    // checked too. It also runs after a cut archive, when the font may be null.
    if (!infoTextPath.empty()) CheckInfoText(infoTextPath, info, font, memoryMegabytes, report);
    return report.Finish();
}

}  // namespace qv7pack
