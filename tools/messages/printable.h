// Outside text in the tool's messages and reports (file names, what the files hold) as only
// text: nothing in a file or a name may move a terminal's cursor, set its title or turn a line
// around.
#pragma once

#include <cstdio>
#include <string>

namespace qv7pack {

// `text` with its UTF-8 kept but for control characters, written as escapes a reader sees: C0
// controls and DEL as "\x1b", C1 controls, the controls of text direction and the line and
// paragraph separators as "U+009B"; a byte that is not UTF-8 as "\xNN".
std::string Printable(const std::string& text);

// `text` made Printable, and a line end, on `stream`.
void PrintLine(std::FILE* stream, const std::string& text);

}  // namespace qv7pack
