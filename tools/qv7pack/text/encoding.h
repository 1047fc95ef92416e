// What a text file's bytes are: UTF-8 (with or without a byte-order mark), UTF-16 with one, or a
// code page (437, Windows-1252, ISO 8859-1, -2, -15); named, or told from the bytes where they
// leave no doubt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/encodings/code_pages.h"

namespace qv7pack {

struct TextEncoding {
    enum class Kind { kUtf8, kUtf16Le, kUtf16Be, kCodePage };
    Kind kind = Kind::kUtf8;
    const encodings::CodePage* page = nullptr;  // for kCodePage
    bool bom = false;                           // the text starts with a byte-order mark
    std::string title;  // as messages name it: "UTF-8 with a byte-order mark", "Windows-1252", ...
};

bool StartsWithBom(const std::vector<uint8_t>& bytes);

// True when all of `bytes` is well-formed UTF-8 with at least one character past ASCII.
bool IsUtf8Text(const std::vector<uint8_t>& bytes);

// The encoding `bytes` are in as far as they tell it: a byte-order mark, UTF-8 past ASCII, only
// ASCII (as code page 437), or the bytes of Windows-1252 or of code page 437 where the other
// would read as nonsense. Empty when they do not tell.
std::optional<TextEncoding> TellEncoding(const std::vector<uint8_t>& bytes);

// The encoding of the text `bytes` of `path`: as `from` names it ("utf-8", "utf-16" or a code
// page's name), or told from the bytes. Text that does not tell is refused, naming --from.
TextEncoding ChooseEncoding(const std::vector<uint8_t>& bytes, const std::string& path,
                            const std::string& from);

// True when --from takes `name`.
bool KnownEncoding(const std::string& name);
// The names --from takes, for messages: "utf-8, utf-16, cp437, windows-1252, ...".
std::string EncodingNames();

// The characters of `bytes` in `encoding`, as Unicode, byte-order mark left out; code page 437
// bytes are kept as their codes. Bytes that are no character in it are refused, with where.
std::vector<uint32_t> DecodeText(const std::vector<uint8_t>& bytes, const TextEncoding& encoding,
                                 const std::string& path);

}  // namespace qv7pack
