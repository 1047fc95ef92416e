// Telling which code page a text that is not UTF-8 was saved in, among those editors commonly
// save, without guessing: a code page is taken only when it alone gives a text that reads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "shared/encodings/code_pages.h"

namespace qv7pack {

struct Detection {
    const encodings::CodePage* page = nullptr;     // the one taken; null when the bytes leave doubt
    std::vector<const encodings::CodePage*> same;  // others that give the very same text
    // When refused: the likeliest, best first, at most three, each giving another text.
    std::vector<const encodings::CodePage*> likeliest;
    size_t letters = 0;  // letters past ASCII in the text taken
};

// The code page of `bytes` (which hold bytes past ASCII and are not UTF-8), among Windows-1252,
// -1250, -1251, -1257, -1253, ISO 8859-15, -2, -7, KOI8-R and code pages 866, 437, 850 and 852:
// the one whose text alone reads, its letters past ASCII all of one language, none of the font
// lacks (`shows` false), no control code (80h to 9Fh), no symbol between letters or beside one past
// ASCII, no small letter before a capital in a word, no word of one script's letters and another's,
// and no word of two letters or more from past ASCII alone. Code pages that give the same text
// count as one.
Detection DetectCodePage(const std::vector<uint8_t>& bytes,
                         const std::function<bool(uint32_t)>& shows);

}  // namespace qv7pack
