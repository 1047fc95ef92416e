// The characters that fonts give to the glyphs of code page 437.
#pragma once

#include <cstdint>
#include <vector>

namespace qv7pack {

// The characters a font may carry for `code`: its CP437 character first, then others that fonts
// give to the same glyph (the ohm sign for omega, the middle dot for the bullet operator, ...).
std::vector<uint32_t> Cp437Candidates(int code);

}  // namespace qv7pack
