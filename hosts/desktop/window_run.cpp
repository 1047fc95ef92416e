// The run of a desktop window's invitation or show on the host core.
#include "hosts/desktop/window_run.h"

#include <utility>

#include "hosts/desktop/monotonic_clock.h"
#include "hosts/desktop/party_title.h"

namespace desktop {

int RunInWindow(DesktopScreen& screen, CommandLine& line, const std::string& here) {
    screen.SetFolder(here);
    MonotonicClock clock;
    core::Settings settings;
    settings.sleepsPast = true;
    settings.folder = NameOf(here);
    settings.partyTitle = ReadPartyTitle();
    core::HostCore host(clock, screen, std::move(settings));
    screen.Attach(&host);
    const int status = line.show ? host.RunShow(line.times, line.machine)
                                 : host.Run(std::move(line.machine)).status;
    screen.Attach(nullptr);
    return status;
}

}  // namespace desktop
