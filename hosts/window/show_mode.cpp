// The window host in a show: the window the runs share, black between them.
#include <vector>

#include "hosts/window/window_host.h"

namespace window {

void WindowHost::ShowBlack() {
    if (!window_) return;
    static const std::vector<uint8_t> black(pc::kVisibleBytes);
    static const uint8_t dark[pc::kDacBytes] = {};
    const pc::VisiblePicture picture = {pc::kVisibleWidth, pc::kVisibleHeight, black.data(), dark,
                                        0};
    Show(&picture, 0);
}

}  // namespace window
