// What a text file's bytes are: UTF-8 (with or without a byte-order mark), UTF-16 with one, or
// any encoding the system's converter knows; named (in any spelling: UTF-8, utf8, cp1252), or
// told from the bytes where they leave no doubt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/encodings/code_pages.h"

namespace qv7pack {

struct TextEncoding {
    enum class Kind { kUtf8, kUtf16Le, kUtf16Be, kCodePage, kSystem };
    Kind kind = Kind::kUtf8;
    const encodings::CodePage* page = nullptr;  // for kCodePage: one byte a character
    std::string system;                         // for kSystem: the name the converter takes
    bool bom = false;                           // the text starts with a byte-order mark
    std::string title;  // as messages name it: "UTF-8 with a byte-order mark", "Windows-1250", ...
    std::string why;    // how it was known: "named by --from", "told by its bytes: ..."
};

// Which characters the text's reader can show, for telling a code page: the font's, or those
// code page 437 has or gives a closest form for.
using ShowsCharacter = std::function<bool(uint32_t)>;

bool StartsWithBom(const std::vector<uint8_t>& bytes);

// True when all of `bytes` is well-formed UTF-8 with at least one character past ASCII.
bool IsUtf8Text(const std::vector<uint8_t>& bytes);

// The encoding `bytes` are in as far as they tell it: a byte-order mark, UTF-8 past ASCII, only
// ASCII (as code page 437), or the one code page of those editors commonly save that gives
// text that reads (detection.h). Empty when they do not tell.
std::optional<TextEncoding> TellEncoding(const std::vector<uint8_t>& bytes,
                                         const ShowsCharacter& shows);

// The encoding of the text `bytes` of `path`: as `from` names it, or told from the bytes. Text
// that does not tell is refused (NeedsEncoding), naming --from and the likeliest encodings.
TextEncoding ChooseEncoding(const std::vector<uint8_t>& bytes, const std::string& path,
                            const std::string& from, const ShowsCharacter& shows);

// True when --from takes `name`: utf-8, utf-16, or an encoding the system converts, in any
// case, with or without hyphens.
bool KnownEncoding(const std::string& name);
// Why --from refuses `name`, with the closest names it takes.
std::string UnknownEncoding(const std::string& name);

// The characters of `bytes` in `encoding`, as Unicode, byte-order mark left out; code page 437
// bytes are kept as their codes. Bytes that are no character in it are refused, with where.
std::vector<uint32_t> DecodeText(const std::vector<uint8_t>& bytes, const TextEncoding& encoding,
                                 const std::string& path);

}  // namespace qv7pack
