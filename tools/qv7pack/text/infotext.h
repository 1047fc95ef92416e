// Checking the info text "qv7_inf.dat" against the way the viewer draws and scrolls it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/messages/report.h"

namespace qv7pack {

// The string the viewer draws for a line of `n` bytes before its line feed: its line buffer's
// positions 1 to 101 are reused in turn, and the byte before the line feed is dropped.
std::string DrawnString(const uint8_t* line, size_t n);

// Reports on `text`, the bytes of the info text file `path`: its lines, the ones the viewer
// would draw otherwise than written, and how far it scrolls. `font` (4,096 bytes, or null when
// unknown) tells which characters have blank glyphs; whether the text's bitmap fits is told for
// a PC of `memoryMegabytes` of extended memory.
void CheckInfoText(const std::string& path, const std::vector<uint8_t>& text, const uint8_t* font,
                   uint32_t memoryMegabytes, Report& report);

}  // namespace qv7pack
