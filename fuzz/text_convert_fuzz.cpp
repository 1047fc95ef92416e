// Fuzz target: qv7pack's text converter. Byte 0 chooses the encoding named (told from the bytes,
// UTF-8, UTF-16, a code page, KOI8-R, Shift JIS through the system's converter) and, in its
// high bits, the info text, the info text unwrapped, or the farewell, with or without a font of
// letters of its own. The text is either refused with a message or made as the viewer and the
// program take it: lines ending in CR LF, at most the viewer's width, no zero byte, and the
// codes a letter was laid into used for nothing else.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "format/data_format.h"
#include "tools/messages/failure.h"
#include "tools/qv7pack/text/convert.h"

namespace {

const char* const kFrom[] = {"",      "utf-8",  "utf-16",    "windows-1250",
                             "cp437", "koi8-r", "shift_jis", "iso-8859-7"};

void Require(bool holds) {
    if (!holds) std::abort();
}

// Every line of `file` ends in CR LF and holds at most `width` characters, none of them zero.
void RequireLines(const std::vector<uint8_t>& file, size_t width) {
    size_t start = 0;
    for (size_t i = 0; i < file.size(); ++i) {
        Require(file[i] != 0);
        if (file[i] != '\n') continue;
        Require(i > start && file[i - 1] == '\r');
        Require(i - 1 - start <= width);
        start = i + 1;
    }
    Require(start == file.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return -1;
    const std::vector<uint8_t> text(data + 1, data + size);
    const char* from = kFrom[data[0] % 8];
    const int kind = (data[0] >> 3) % 3;  // 0 info text, 1 unwrapped, 2 farewell
    const bool withFont = data[0] & 0x80;
    qv7pack::OwnLetters font;
    if (withFont) {
        for (uint32_t c : {0x0159u, 0x0142u, 0x0416u, 0x03A9u, 0x3042u}) font.characters.insert(c);
        font.blank = {0x01, 0x02, 0xB0};
        font.farewell = kind == 2;
    }
    try {
        const qv7pack::InfoText made =
            kind == 2 ? qv7pack::MakeFarewell(text, "in.txt", from, withFont ? &font : nullptr)
                      : qv7pack::MakeInfoText(text, "in.txt", from, kind == 1,
                                              withFont ? &font : nullptr);
        RequireLines(made.file, size_t(kind == 2 ? qv7::kFarewellLineChars : qv7::kLineChars));
        for (const auto& [code, c] : made.placed) {
            Require(made.used[size_t(code)]);
            Require(font.characters.count(c) == 1);
            Require(kind != 2 || code >= 0x80);
        }
    } catch (const qv7pack::Failure&) {
    }
    return 0;
}
