// The window's screenshot (Ctrl+F5): the picture it shows as a PNG in the invitation's folder.
#pragma once

#include <string>

#include "machine/vga.h"

namespace desktop {

// The picture through its DAC, 8-bit RGB, written in the
// current folder under the first name qv7inv-NNN.png not taken (never over a file that is
// there), and named on stderr as in `folder`; on failure a line on stderr says why and no
// half-written file is left.
void WriteScreenshot(const std::string& folder, const pc::VisiblePicture& picture);

}  // namespace desktop
