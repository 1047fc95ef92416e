// qv7inv: the invitation in a window. The program runs on the emulated PC on this thread; the
// window host shows its picture, feeds it keys and paces it by the real clock. It reads no
// options and no settings. Without any display it says so in one line and ends with status 69.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "hosts/window/trace.h"
#include "hosts/window/window_host.h"
#include "src/program.h"

namespace {

std::unique_ptr<window::WindowHost> host;
std::unique_ptr<pc::Machine> machine;

// The program may end through exit() anywhere: the window and SDL are taken down here.
void AtExit() {
    if (host) host->Close();
}

}  // namespace

int main(int, char** argv) {
    window::Trace("start");
    host = std::make_unique<window::WindowHost>();
    if (!host->OpenDisplay()) {
        std::fputs("qv7inv: no display to open a window on (neither X11 nor Wayland answered)\n",
                   stderr);
        return window::WindowHost::kNoDisplayStatus;
    }
    machine = std::make_unique<pc::Machine>(pc::MachineConfig{}, *host);
    pc::Install(machine.get());
    std::atexit(AtExit);

    char* programArgv[] = {argv[0], nullptr};
    const int status = qv7::main(1, programArgv);
    window::Trace("end", uint64_t(status));
    std::exit(status);
}
