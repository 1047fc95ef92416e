// The program's console output on the host's standard output.
#include "hosts/core/console.h"

#include <cstdio>

namespace core {

void OpenConsole() {
    static const bool opened = std::setvbuf(stdout, nullptr, _IONBF, 0) == 0;
    (void)opened;
}

void FlushConsole() {
    std::fflush(stdout);
}

}  // namespace core
