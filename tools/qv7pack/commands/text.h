// qv7pack text: the info text from what an editor saves to what the viewer shows.
#pragma once

#include <cstdint>
#include <string>

#include "tools/qv7pack/text/convert.h"

namespace qv7pack {

// The largest texts read: an info text of 16 MB is as many full lines as the program lays out;
// two lines of farewell, however saved, are far less than 64 KB.
constexpr uint64_t kMaxTextFileBytes = 16 << 20;
constexpr uint64_t kMaxFarewellFileBytes = 64 << 10;

struct TextOptions {
    std::string in;
    std::string out;
    std::string from;       // "utf-8", "utf-16", a code page's name, or empty: told from the bytes
    bool noWrap = false;    // refuse lines longer than the viewer shows instead of wrapping them
    bool farewell = false;  // make the farewell qv7_end.dat instead of the info text
    // The archive whose record of letters laid into free codes the text takes its letters
    // from, or empty.
    std::string archive;
};

// The letters the archive `path` records as laid into free codes, as a text's own letters at
// their codes; for the farewell, printed as it is, only those from 80h on.
OwnLetters RecordedLetters(const std::string& path, bool farewell);

// Converts the text `in` into the info text `out` (see MakeInfoText), or the farewell. Tells on
// standard output what it did and on standard error what it could not keep. Failures are thrown as
// Failure; `out` is then untouched.
void ConvertText(const TextOptions& options);

// Refuses, naming `path`, an info text of more lines than the program can lay out on any PC.
void RefuseUnlaidText(const InfoText& made, const std::string& path);

// Tells what was done to make `made` from `options.in` into `options.out`: on standard output
// the encoding, the font's own glyphs laid, the closest forms and the wrapped lines; on standard
// error what could not be kept.
void ReportText(const InfoText& made, const TextOptions& options);

}  // namespace qv7pack
