// The frame buffer the program draws into, and the switches to and from the graphics mode.
#include "src/video/display.h"

#include <cstdio>

#include "format/data_format.h"
#include "seam/platform.h"
#include "src/exit_status.h"
#include "src/video/screen.h"

namespace qv7 {

uint8_t* screen = nullptr;

uint8_t* StartGraphics() {
    screen = InitScreen(kScreenWidth, kScreenHeight);
    if (screen) return screen;
    std::fputs("ERROR : InitScreen failed!\n\r", stdout);
    std::fputs("        Have you remembered UNIVBE?\n\r", stdout);
    std::fputs("\a        ...Using VESA_640x480x256\n\r", stdout);
    Exit(kStatusNoDisplayMode);
}

void EndGraphics() {
    CloseScreen(screen);
}

void ResetDisplay() {
    screen = nullptr;
}

}  // namespace qv7
