// The characters that fonts give to the glyphs of code page 437.
#include "tools/fonts/font_unicode.h"

#include "shared/encodings/cp437.h"

namespace qv7pack {

std::vector<uint32_t> Cp437Candidates(int code) {
    std::vector<uint32_t> c{encodings::kCp437ToUnicode[code]};
    switch (code) {
        case 0x10:
            c.push_back(0x25B6);
            break;  // black right-pointing triangle
        case 0x11:
            c.push_back(0x25C0);
            break;  // black left-pointing triangle
        case 0xE1:
            c.push_back(0x03B2);
            break;  // beta
        case 0xE4:
            c.push_back(0x2211);
            break;  // n-ary summation
        case 0xE6:
            c.push_back(0x03BC);
            break;  // mu
        case 0xEA:
            c.push_back(0x2126);
            break;  // ohm sign
        case 0xED:
            c.insert(c.end(), {0x03D5, 0x2205, 0x2300});
            break;  // phi, empty set
        case 0xEE:
            c.push_back(0x2208);
            break;  // element of
        case 0xF9:
            c.insert(c.end(), {0x22C5, 0x00B7});
            break;  // dot operator, middle dot
        case 0xFA:
            c.push_back(0x2219);
            break;  // bullet operator
        case 0xFF:
            c.push_back(0x0020);
            break;  // a blank for the no-break space
        default:
            break;
    }
    return c;
}

}  // namespace qv7pack
