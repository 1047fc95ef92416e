// The system's converter on Linux and other POSIX systems: iconv, to UTF-32 little-endian.
#include <errno.h>
#include <iconv.h>

#include "shared/encodings/encoding_names.h"
#include "shared/encodings/system_decoder.h"

namespace encodings {

namespace {

// iconv's name for `name`: the table's, or the name itself for iconv to know.
std::string IconvName(const std::string& name) {
    const EncodingName* row = FindEncodingName(name);
    return row ? row->iconv : name;
}

// A converter from `name` to UTF-32LE, closed when it goes.
struct Converter {
    explicit Converter(const std::string& name)
        : cd(iconv_open("UTF-32LE", IconvName(name).c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd != iconv_t(-1); }
    iconv_t cd;
};

}  // namespace

bool SystemDecodes(const std::string& name) {
    return !name.empty() && Converter(name).ok();
}

size_t SystemDecode(const std::string& name, const uint8_t* bytes, size_t size,
                    std::vector<uint32_t>& out) {
    Converter converter(name);
    if (!converter.ok()) return 0;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = size;
    unsigned char buffer[16384];
    // Converts what it can into the buffer and appends the characters made; at the end (in
    // null) flushes the converter's state.
    const auto step = [&](bool flush) {
        char* to = reinterpret_cast<char*>(buffer);
        size_t toLeft = sizeof buffer;
        const size_t done = flush ? iconv(converter.cd, nullptr, nullptr, &to, &toLeft)
                                  : iconv(converter.cd, &in, &inLeft, &to, &toLeft);
        const int error = done == size_t(-1) ? errno : 0;
        const size_t made = sizeof buffer - toLeft;
        for (size_t i = 0; i + 3 < made; i += 4) {
            out.push_back(uint32_t(buffer[i]) | uint32_t(buffer[i + 1]) << 8 |
                          uint32_t(buffer[i + 2]) << 16 | uint32_t(buffer[i + 3]) << 24);
        }
        return error;
    };
    while (inLeft > 0) {
        const int error = step(false);
        if (error == EILSEQ || error == EINVAL) return size - inLeft;
        if (error != 0 && error != E2BIG) return size - inLeft;
    }
    step(true);
    return kDecodedWhole;
}

}  // namespace encodings
