// The system's converter in a web page: the browser's TextDecoder, by the label the table names
// (or the name itself for the browser to know); the JavaScript below has no arrow functions,
// which clang-format would part. ISO 8859-1, which the browser's labels take as
// Windows-1252, is each byte's own character.
#include <emscripten.h>

#include "shared/encodings/encoding_names.h"
#include "shared/encodings/system_decoder.h"

namespace encodings {

namespace {

// Whether TextDecoder takes `label`.
EM_JS(int, qv7_text_decoder_knows, (const char* label), {
    try {
        new TextDecoder(UTF8ToString(label));
        return 1;
    } catch (e) {
        return 0;
    }
});

// Decodes the bytes and keeps their characters for qv7_text_decoded_take; how many there are in
// *count; -1 when all were characters, else the offset of the first byte that starts none (the
// longest start that decodes, found by halving, with an incomplete character held back).
EM_JS(int, qv7_text_decode, (const char* label, const uint8_t* bytes, int size, int* count), {
    const name = UTF8ToString(label);
    const view = HEAPU8.subarray(bytes, bytes + size);
    const decode = function(n, stream) {
        return new TextDecoder(name, {fatal : true}).decode(view.subarray(0, n), {stream : stream});
    };
    let text = null;
    let bad = -1;
    try {
        text = decode(size, false);
    } catch (e) {
        let good = 0, over = size;
        while (over - good > 1) {
            const middle = (good + over) >> 1;
            try {
                decode(middle, true);
                good = middle;
            } catch (e2) {
                over = middle;
            }
        }
        text = decode(good, true);
        bad = good;
    }
    Module.qv7Decoded = Uint32Array.from(
        text, function(c) { return c.codePointAt(0); });
    HEAP32[count >> 2] = Module.qv7Decoded.length;
    return bad;
});

// Copies the characters qv7_text_decode kept to `out` and lets them go.
EM_JS(void, qv7_text_decoded_take, (uint32_t * out), {
    HEAPU32.set(Module.qv7Decoded, out >> 2);
    Module.qv7Decoded = null;
});

bool IsLatin1(const std::string& name) {
    const EncodingName* row = FindEncodingName(name);
    return row && std::string(row->name) == "iso-8859-1";
}

std::string Label(const std::string& name) {
    const EncodingName* row = FindEncodingName(name);
    return row ? (row->web ? row->web : "") : name;
}

}  // namespace

bool SystemDecodes(const std::string& name) {
    if (IsLatin1(name)) return true;
    const std::string label = Label(name);
    return !label.empty() && qv7_text_decoder_knows(label.c_str());
}

size_t SystemDecode(const std::string& name, const uint8_t* bytes, size_t size,
                    std::vector<uint32_t>& out) {
    if (IsLatin1(name)) {
        out.insert(out.end(), bytes, bytes + size);
        return kDecodedWhole;
    }
    if (!SystemDecodes(name)) return 0;
    int count = 0;
    const int bad = qv7_text_decode(Label(name).c_str(), bytes, int(size), &count);
    const size_t at = out.size();
    out.resize(at + size_t(count));
    qv7_text_decoded_take(out.data() + at);
    return bad < 0 ? kDecodedWhole : size_t(bad);
}

}  // namespace encodings
