// Fuzz target: qv7pack's font reader (raw, PSF1, PSF2, gzipped or not) and its gzip reader.
// Byte 0 chooses: 0 the rest is the font file, 1 the rest gzipped here first (so the fuzzer's
// changes reach the font reader through gzip), 2 the rest as gzip data. A font is either
// refused with a message or read as 256 glyphs.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/fonts/font_load.h"
#include "tools/fonts/gunzip.h"
#include "tools/messages/failure.h"

namespace {

constexpr size_t kMaxUnpacked = qv7pack::kMaxFontBytes;  // what the font reader allows too

std::vector<uint8_t> Gzipped(const std::vector<uint8_t>& bytes) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    std::vector<uint8_t> out(deflateBound(&z, uLong(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = uInt(bytes.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return -1;
    const std::vector<uint8_t> rest(data + 1, data + size);
    try {
        switch (data[0] % 3) {
            case 0:
            case 1: {
                const qv7pack::LoadedFont font =
                    qv7pack::DecodeFont(data[0] % 3 == 0 ? rest : Gzipped(rest), "fuzz");
                if (font.glyphs.size() != 4096 || font.fileGlyphs < 0) std::abort();
                break;
            }
            case 2:
                if (qv7pack::Gunzip(rest, "fuzz", kMaxUnpacked).size() > kMaxUnpacked) std::abort();
                break;
        }
    } catch (const qv7pack::Failure&) {
    }
    return 0;
}
