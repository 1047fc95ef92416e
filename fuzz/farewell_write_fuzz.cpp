// Fuzz target: qv7pack's farewell writer (qv7pack text --farewell) from any text. Byte 0 chooses
// the encoding the text is said to be in (none: told from its bytes). The farewell is either
// refused with a message or a file the program prints as it is: at most its largest size, one
// or two lines each ending CR LF, of at most the characters a line has, with no control code.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "tools/messages/failure.h"
#include "tools/qv7pack/text/convert.h"

namespace {

const char* const kFrom[] = {"", "utf-8", "utf-16", "windows-1252", "cp437", "iso-8859-2"};

// Aborts unless `file` is a farewell the program prints whole.
void CheckFarewell(const std::vector<uint8_t>& file, size_t lines) {
    if (file.empty() || file.size() > qv7::kFarewellMaxBytes) std::abort();
    if (lines == 0 || lines > size_t(qv7::kFarewellLines)) std::abort();
    size_t seen = 0, length = 0;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\r') {
            if (i + 1 >= file.size() || file[i + 1] != '\n') std::abort();
            ++seen, ++i, length = 0;
            continue;
        }
        if (file[i] < 0x20 || ++length > size_t(qv7::kFarewellLineChars)) std::abort();
    }
    if (seen != lines || file.back() != '\n') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return -1;
    const std::vector<uint8_t> text(data + 1, data + size);
    try {
        const qv7pack::InfoText made =
            qv7pack::MakeFarewell(text, "fuzz", kFrom[data[0] % (sizeof kFrom / sizeof *kFrom)]);
        CheckFarewell(made.file, made.textLines);
    } catch (const qv7pack::Failure&) {
    }
    return 0;
}
