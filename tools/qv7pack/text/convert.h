// The info text from what an editor saves to what the viewer shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qv7pack/messages/wording.h"

namespace qv7pack {

// An info text made, and what was done to make it.
struct InfoText {
    // How many items each listing names.
    static constexpr size_t kListed = 20;

    std::vector<uint8_t> file;  // code page 437 with CR LF, two empty lines at the end
    std::string from;           // what the input was: "UTF-8", "Windows-1252", "ASCII", ...
    size_t lines = 0;           // lines of the input
    size_t textLines = 0;       // lines written before the two empty ones
    Listing closest{kListed};   // characters written in their closest forms, and how
    Listing wrapped{kListed};   // lines wrapped at a word
    Listing none{kListed};      // characters with no form, written as '?', and where
    Listing zeros{kListed};     // where zero bytes were left out
};

// The info text of the text `bytes` of `path` (UTF-8 with or without a byte-order mark, UTF-16
// with one, or a code page, as `from` names it, or told from the bytes when it is empty): code page
// 437 with CR LF, tabs expanded, long lines wrapped at a word (refused when `noWrap`) and the
// two empty lines the viewer needs at the end. What cannot be converted is thrown as Failure.
InfoText MakeInfoText(const std::vector<uint8_t>& bytes, const std::string& path,
                      const std::string& from, bool noWrap);

}  // namespace qv7pack
