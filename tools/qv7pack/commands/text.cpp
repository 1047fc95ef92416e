// Converting the info text file: read whole, converted, written complete or not at all.
#include "tools/qv7pack/commands/text.h"

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "shared/encodings/cp437.h"
#include "tools/files/files.h"
#include "tools/messages/failure.h"
#include "tools/messages/wording.h"
#include "tools/qv7pack/text/convert.h"

namespace qv7pack {

// Gives the archive's record in two forms: the set of characters it has glyphs for, and the pairs
// of code and character in the record's order. With `farewell`, entries at codes below 0x80 are
// dropped from both.
OwnLetters RecordedLetters(const std::string& path, bool farewell) {
    const std::vector<uint8_t> archive = ReadWholeFile(path, qv7::kArchiveBytes, "an archive");
    // The exact size is required before the palette block is read at its fixed offset; a shorter
    // file would put that read past the end of the vector.
    if (archive.size() != qv7::kArchiveBytes) {
        Fail(path + ": " + std::to_string(archive.size()) + " bytes; an archive has " +
             std::to_string(qv7::kArchiveBytes));
    }
    OwnLetters letters;
    letters.farewell = farewell;
    for (const qv7::LaidLetter& l : qv7::ReadLaidLetters(&archive[qv7::kPaletteBlockOffset])) {
        if (farewell && l.code < 0x80) continue;  // the program prints no control code
        letters.characters.insert(l.character);
        letters.laid.emplace_back(l.code, l.character);
    }
    return letters;
}

// Refuses an output that is one of the inputs before reading anything, converts in memory, checks
// the line count, writes, and reports last. A failure thrown on the way therefore leaves the
// output unwritten, and the "wrote" message comes only after the write has returned.
void ConvertText(const TextOptions& options) {
    std::vector<Input> inputs = {{"the text", options.in}};
    if (!options.archive.empty()) inputs.push_back({"the archive", options.archive});
    RefuseOutputOverInput(options.out, inputs);
    const OwnLetters recorded =
        options.archive.empty() ? OwnLetters{} : RecordedLetters(options.archive, options.farewell);
    // Null says that no archive was given, which differs from an archive whose record is empty.
    // The pointer refers to the local `recorded`, so it is good only within this call.
    const OwnLetters* letters = options.archive.empty() ? nullptr : &recorded;
    const InfoText made =
        options.farewell
            ? MakeFarewell(ReadWholeFile(options.in, kMaxFarewellFileBytes, "a farewell"),
                           options.in, options.from, letters)
            : MakeInfoText(ReadWholeFile(options.in, kMaxTextFileBytes, "an info text"), options.in,
                           options.from, options.noWrap, letters);
    // Has to come before the write, so that a text with too many lines leaves no file behind. The
    // limit concerns the info text's layout, and a farewell is not held to it.
    if (!options.farewell) RefuseUnlaidText(made, options.in);
    WriteFileAtomically(options.out, made.file);
    ReportText(made, options);
}

// `textLines` leaves out the two empty lines that end the file, so the limit is lowered by two. If
// the maximum were 1000 returns, 998 lines would pass and 999 would be refused.
void RefuseUnlaidText(const InfoText& made, const std::string& path) {
    const int64_t most = qv7::kMaxCarriageReturns - 2;  // the two empty lines at the end
    if (int64_t(made.textLines) <= most) return;
    Fail(path + ": " + std::to_string(made.textLines) + " lines; the program lays out at most " +
         std::to_string(most) + " (its text bitmap, " + std::to_string(qv7::kTextBytesPerReturn) +
         " bytes a line, is sized in 32 bits)");
}

// Speaks of the conversion by what it did to the text: Tell for changes that keep the content
// readable, Warn for characters or bytes that were lost. Each list is mentioned only when it has
// entries.
void ReportText(const InfoText& made, const TextOptions& options) {
    Tell(options.in + ": " + made.from + ", " + std::to_string(made.lines) + " lines" +
         (made.why.empty() ? "" : "; " + made.why));
    if (!made.placed.empty()) {
        Listing placed(InfoText::kListed);
        for (const auto& [code, c] : made.placed) {
            std::string character;
            encodings::AppendUtf8(character, c);
            placed.Add(CodePoint(c) + " " + character + " at " + Hex(code));
        }
        // Made with a font (build) the letters were laid; with an archive, taken from its record.
        Tell(std::string(options.farewell || !options.archive.empty()
                             ? "letters code page 437 does not have, at the codes the "
                               "archive's record names them by: "
                             : "the font's own glyphs for characters code page 437 does not "
                               "have, laid into codes the text leaves free: ") +
             placed.text());
    }
    if (made.closest.count() > 0) {
        Tell("closest forms for characters code page 437 does not have: " + made.closest.text());
    }
    if (made.wrapped.count() > 0) {
        Tell("wrapped at a word, longer than " + std::to_string(qv7::kLineChars) +
             " characters: " + Lines(made.wrapped));
    }
    // Unlike the closest forms above, these characters are gone from the output, each replaced by
    // '?', hence a warning.
    if (made.none.count() > 0) {
        Warn(options.in + ": no form in code page 437" +
             (options.farewell ? " that the program prints" : "") +
             ", written as '?': " + made.none.text());
    }
    if (made.zeros.count() > 0) {
        Warn(options.in + ": zero bytes left out (the viewer would hide the rest of the line): " +
             made.zeros.text());
    }
    // A farewell returns here because the closing message below speaks of the two empty lines at
    // the end, which belong to the info text.
    if (options.farewell) {
        Tell("wrote " + options.out + ": the farewell, " + Count(made.textLines, "line") +
             " of code page 437 with CR LF, " + std::to_string(made.file.size()) +
             " bytes, printed at the end in place of the credit lines");
        return;
    }
    // The line count excludes the two empty lines, which the message names separately, while the
    // byte count is that of the whole file.
    Tell("wrote " + options.out + ": " + std::to_string(made.textLines) +
         " lines of code page 437 with CR LF and the 2 empty lines the viewer needs at the end, " +
         std::to_string(made.file.size()) + " bytes");
}

}  // namespace qv7pack
