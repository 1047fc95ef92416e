// Fuzz target: one of qv7pack's picture readers on its own (QV7_FUZZ_READER, declared in
// QV7_FUZZ_READER_HEADER, both set by the build), from any bytes, for a frame and, with --crop,
// for the title. A picture is either refused with a message or read within its use's limits.
#include <cstdint>
#include <vector>

#include "fuzz/picture_checks.h"
#include "tools/messages/failure.h"
#include QV7_FUZZ_READER_HEADER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    // The first byte chooses the use, so that both the averaging down and the cut to the middle
    // are reached; the frame's limit is lowered to keep each run short.
    const bool crop = size > 0 && (data[size - 1] & 1) != 0;
    const qv7pack::PictureUse use{"a frame", 1024, 48, 32, crop, !crop};
    try {
        fuzzchecks::CheckPicture(qv7pack::QV7_FUZZ_READER(file, "fuzz", use), use);
    } catch (const qv7pack::Failure&) {
    }
    return 0;
}
