// Fuzz target: telling a text's encoding from its bytes. A code page is taken only when every
// byte of the text is a character of it, and then only with no other reading of the same
// bytes that reads as well; a refusal names at most three, each giving another text.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/qv7pack/text/convert.h"
#include "tools/qv7pack/text/detection.h"
#include "tools/qv7pack/text/encoding.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const qv7pack::Detection d = qv7pack::DetectCodePage(bytes, qv7pack::HasCp437Form);
    if (d.page) {
        Require(d.likeliest.empty());
        for (uint8_t b : bytes) Require(d.page->toUnicode[b] != encodings::kNoCharacter);
        for (const encodings::CodePage* same : d.same) {
            for (uint8_t b : bytes) Require(b < 0x80 || same->toUnicode[b] == d.page->toUnicode[b]);
        }
    } else {
        Require(d.likeliest.size() <= 3);
    }
    const std::optional<qv7pack::TextEncoding> told =
        qv7pack::TellEncoding(bytes, qv7pack::HasCp437Form);
    if (qv7pack::IsUtf8Text(bytes) && !qv7pack::StartsWithBom(bytes) && size >= 2 &&
        !(bytes[0] == 0xFF && bytes[1] == 0xFE) && !(bytes[0] == 0xFE && bytes[1] == 0xFF))
        Require(told && told->kind == qv7pack::TextEncoding::Kind::kUtf8);
    return 0;
}
