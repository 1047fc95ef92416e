// The window host in a show: the window the runs share, black between them, and the show's key.
#include <vector>

#include "hosts/window/window_host.h"

namespace window {

void WindowHost::StartShow(show::ShowSchedule& schedule) {
    schedule_ = &schedule;
    SDL_ShowCursor(SDL_DISABLE);
}

// Text mode came back at the end of a run: the window stays, showing black until the next run
// sets its mode (whose picture starts black too, so nothing flickers in between).
void WindowHost::ShowBlack() {
    if (!window_) return;
    static const std::vector<uint8_t> black(pc::kVisibleBytes);
    static const uint8_t dark[pc::kDacBytes] = {};
    const pc::VisiblePicture picture = {pc::kVisibleWidth, pc::kVisibleHeight, black.data(), dark,
                                        0};
    Show(&picture, 0);
}

// Ctrl+Q ends the show after the current run's teardown, as closing the window does.
bool WindowHost::ShowKey(const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode != SDL_SCANCODE_Q || !(key.keysym.mod & KMOD_CTRL)) return false;
    ending_ = true;
    return true;
}

}  // namespace window
