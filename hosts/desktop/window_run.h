// What the Linux and the Windows window do alike around their system's window: the screen's tie
// to the host core, and the run of the invitation or the show in the folder entered.
#pragma once

#include <string>

#include "hosts/core/host_core.h"
#include "hosts/core/screen.h"
#include "hosts/desktop/command_line.h"

namespace desktop {

// A desktop window's screen: besides its system's window, the core whose keys and show it
// serves while a run goes on, and the folder its screenshots go to.
class DesktopScreen : public core::Screen {
  public:
    void Attach(core::HostCore* core) { core_ = core; }
    void SetFolder(const std::string& path) { folder_ = path; }

  protected:
    bool Showing() const { return core_ && core_->Showing(); }

    core::HostCore* core_ = nullptr;
    std::string folder_ = ".";
};

// Runs the invitation, or the show, that `line` asks for in the folder `here` (entered) on
// `screen`, paced by the monotonic clock and titled with the party's title found there; returns
// the run's status (the show's last). The window is left for the caller to close.
int RunInWindow(DesktopScreen& screen, CommandLine& line, const std::string& here);

}  // namespace desktop
