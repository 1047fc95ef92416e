// gzip through zlib, bounded on both sides: zlib reads only the given input, and the output
// stops at the limit.
#include "tools/fonts/gunzip.h"

#include <zlib.h>

#include "tools/messages/failure.h"

namespace qv7pack {

// IsGzip looks only at the two leading signature bytes, so damage further in shows up only in
// Gunzip. That inflates through a fixed chunk into a growing vector, and the last zlib status
// decides between returning it and throwing.
bool IsGzip(const std::vector<uint8_t>& file) {
    return file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B;
}

std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& file, const std::string& path,
                            size_t maxBytes) {
    z_stream z{};
    // Adding 16 makes zlib expect a gzip header and trailer instead of its own format.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) Fail(path + ": cannot start gzip decoding");
    z.next_in = const_cast<Bytef*>(file.data());
    z.avail_in = uInt(file.size());
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        const size_t made = sizeof chunk - z.avail_out;
        // Tested before the chunk is appended, so `out` never passes the limit.
        if (out.size() + made > maxBytes) {
            inflateEnd(&z);
            Fail(path + ": unpacks to more than " + std::to_string(maxBytes) +
                 " bytes, too large " + "for a font");
        }
        out.insert(out.end(), chunk, chunk + made);
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // input ended early
        // Input remains, so the loop goes on with an emptied chunk.
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    inflateEnd(&z);
    if (status == Z_STREAM_END) return out;
    if (status == Z_OK || status == Z_BUF_ERROR) Fail(path + ": gzip data cut short");
    Fail(path + ": damaged gzip data" + (z.msg ? std::string(" (") + z.msg + ")" : ""));
}

}  // namespace qv7pack
