// The code pages' tables: code page 437's written out (the converters take its codes 01h to 1Fh
// and 7Fh for control codes, where the PC shows symbols), every other one asked of the system's
// converter one byte at a time.
#include "shared/encodings/code_pages.h"

#include <map>
#include <memory>

#include "shared/encodings/cp437.h"
#include "shared/encodings/encoding_names.h"
#include "shared/encodings/system_decoder.h"

namespace encodings {

namespace {

constexpr CodePage Cp437Page() {
    CodePage page{"cp437", "code page 437", {}};
    for (int b = 0; b < 256; ++b) page.toUnicode[b] = kCp437ToUnicode[b];
    return page;
}

// The table of `row` from the system's converter: each byte alone, kNoCharacter where it is no
// character or more than one.
std::unique_ptr<CodePage> AskConverter(const EncodingName& row) {
    auto page = std::make_unique<CodePage>(CodePage{row.name, row.title, {}});
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = uint8_t(b);
        std::vector<uint32_t> characters;
        const bool one = SystemDecode(row.name, &byte, 1, characters) == kDecodedWhole &&
                         characters.size() == 1 && characters[0] < kNoCharacter;
        page->toUnicode[b] = one ? uint16_t(characters[0]) : kNoCharacter;
    }
    return page;
}

}  // namespace

const CodePage kCp437 = Cp437Page();

const CodePage* FindCodePage(const std::string& name) {
    const EncodingName* row = FindEncodingName(name);
    if (row == nullptr || !row->singleByte) return nullptr;
    if (std::string(row->name) == kCp437.name) return &kCp437;
    static std::map<const EncodingName*, std::unique_ptr<CodePage>> made;
    auto found = made.find(row);
    if (found == made.end()) {
        found = made.emplace(row, SystemDecodes(row->name) ? AskConverter(*row) : nullptr).first;
    }
    return found->second.get();
}

std::string CodePageNames() {
    std::string names;
    for (const EncodingName& row : EncodingNames()) {
        if (row.singleByte && FindCodePage(row.name))
            names += (names.empty() ? "" : ", ") + std::string(row.name);
    }
    return names;
}

}  // namespace encodings
