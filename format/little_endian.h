// Little-endian fields, the byte order of every record the PC's programs exchange: the VBE and
// DPMI records in memory, and the PCX and PSF headers in files. Read and written one byte at a
// time whatever the host's byte order.
#pragma once

#include <cstdint>

namespace qv7 {

inline uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Get32(const uint8_t* p) {
    return Get16(p) | uint32_t(Get16(p + 2)) << 16;
}
inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace qv7
