// The PCX run-length size of a picture.
#include "pcxsize.h"

#include <cstddef>

// Counts the bytes of run-length data without building them, row by row.
uint32_t PcxEncodedSize(const std::vector<uint8_t>& pixels, int width, int height) {
    uint32_t size = 0;
    for (int y = 0; y < height; y++) {
        const uint8_t* row = &pixels[static_cast<size_t>(y) * width];
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 63 && row[x + run] == row[x]) run++;
            // Bytes from C0h up mark runs, so a lone C5h still needs a count byte.
            size += (run == 1 && row[x] < 0xC0) ? 1 : 2;
            x += run;
        }
    }
    return size;
}
