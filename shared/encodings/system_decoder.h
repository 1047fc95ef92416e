// Text in an encoding decoded by the system's own converter: iconv on Linux, MultiByteToWideChar
// on Windows, the browser's TextDecoder in a web page; one source file a system
// (system_decoder_iconv.cpp, _win32.cpp, _web.cpp), the build takes the one of its system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace encodings {

// SystemDecode's result when every byte was a character.
constexpr size_t kDecodedWhole = SIZE_MAX;

// Whether the system's converter decodes the encoding `name`: a name of the table
// (encoding_names.h) in any of its spellings, or any other the converter knows itself.
bool SystemDecodes(const std::string& name);

// Appends the Unicode characters of the `size` bytes at `bytes` in the encoding `name` to `out`.
// kDecodedWhole when all were characters; else the offset of the first byte that starts no
// character of the encoding (or starts one cut short by the end), the characters before it
// appended. Decoding an encoding SystemDecodes refuses gives 0.
size_t SystemDecode(const std::string& name, const uint8_t* bytes, size_t size,
                    std::vector<uint32_t>& out);

}  // namespace encodings
