// The info text from what an editor saves to what the viewer shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tools/messages/wording.h"

namespace qv7pack {

// An info text made, and what was done to make it.
struct InfoText {
    // How many items each listing names.
    static constexpr size_t kListed = 20;

    std::vector<uint8_t> file;  // code page 437 with CR LF, two empty lines at the end
    std::string from;           // what the input was: "UTF-8", "Windows-1252", "ASCII", ...
    std::string why;            // how a code page was told by the text's bytes, or empty
    size_t lines = 0;           // lines of the input
    size_t textLines = 0;       // lines written before the two empty ones
    Listing closest{kListed};   // characters written in their closest forms, and how
    Listing wrapped{kListed};   // lines wrapped at a word
    Listing none{kListed};      // characters with no form, written as '?', and where
    Listing zeros{kListed};     // where zero bytes were left out
    // The characters of the font's own (see OwnLetters) the text uses and the codes they were
    // laid into, by code.
    std::vector<std::pair<int, uint32_t>> placed;
    std::array<bool, 256> used{};  // the codes the file holds
};

// The font a text is made for, when it is: the characters it has glyphs for, and the codes
// of code page 437 whose glyphs it lacks. A character code page 437 lacks and the font has
// is laid into a code the text leaves free, so that the viewer shows the font's own glyph.
struct OwnLetters {
    std::unordered_set<uint32_t> characters;
    std::vector<int> blank;
    // Characters already laid, by another text of the font or the archive's record: the text
    // takes their codes as they are.
    std::vector<std::pair<int, uint32_t>> laid;
    std::array<bool, 256> taken{};  // codes another text of the font uses: never laid into
    bool farewell = false;          // only codes from 80h on, which the program prints as they are
};

// Whether code page 437 has `c`, or a closest form for it.
bool HasCp437Form(uint32_t c);

// The info text of the text `bytes` of `path` (UTF-8 with or without a byte-order mark, UTF-16
// with one, or a code page, as `from` names it, or told from the bytes when it is empty): code page
// 437 with CR LF, tabs expanded, long lines wrapped at a word (refused when `noWrap`) and the
// two empty lines the viewer needs at the end. What cannot be converted is thrown as Failure.
// With `font`, characters of its own are laid into free codes (InfoText::placed) before they
// are taken to their closest forms; more of them than free codes are refused, naming the first.
InfoText MakeInfoText(const std::vector<uint8_t>& bytes, const std::string& path,
                      const std::string& from, bool noWrap, const OwnLetters* font = nullptr);

// The organiser's farewell "qv7_end.dat" of the text `bytes` of `path`, converted as
// MakeInfoText does: at most two lines of at most 78 characters, with CR LF, no control codes.
// With `letters` (farewell set), characters code page 437 lacks are laid as the info text's are.
InfoText MakeFarewell(const std::vector<uint8_t>& bytes, const std::string& path,
                      const std::string& from, const OwnLetters* letters = nullptr);

}  // namespace qv7pack
