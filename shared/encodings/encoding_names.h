// The names of the encodings texts come in, as people write them (in any case, with or without
// hyphens: UTF-8, utf8, Windows-1252, cp1252), and what each system's converter calls them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace encodings {

struct EncodingName {
    const char* name;     // as the tool names it: "windows-1250", "iso-8859-2", "koi8-r", "cp437"
    const char* title;    // as messages name it: "Windows-1250", "ISO 8859-2", "code page 437"
    const char* iconv;    // glibc's iconv name
    unsigned windows;     // the Windows code page of MultiByteToWideChar, 0 when it has none
    const char* web;      // the label the browser's TextDecoder takes, null when it has none
    bool singleByte;      // one byte a character
    const char* aliases;  // other names, folded (see FoldName), separated by spaces
};

// `name` folded for comparing: lower case, without hyphens, underscores, spaces and dots.
std::string FoldName(const std::string& name);

// The row `name` stands for (its name or one of its aliases, folded), or null when none.
const EncodingName* FindEncodingName(const std::string& name);

// Every row, for listing them.
const std::vector<EncodingName>& EncodingNames();

// The names of the rows closest to `name` in spelling, at most `n` of them, closest first: for
// the message that refuses an unknown one.
std::vector<std::string> ClosestEncodingNames(const std::string& name, size_t n = 3);

}  // namespace encodings
