// DOS's console services on the machine, int 21h:
//   AH 0Bh  standard input status: AL = FFh while a keystroke waits in the BIOS buffer, else 0
#include "machine/machine.h"

namespace pc {

using M = Machine;

const M::Vector M::kDosConsole = [] {
    static const Service services[] = {{0x0B, &M::InputStatus}};
    return Vector{.number = 0x21,
                  .realMode = false,
                  .functionInAh = true,
                  .clearsCarry = false,
                  .unanswered = "int 21h: function %02Xh is not answered",
                  .unansweredError = 0,
                  .services = services,
                  .count = sizeof services / sizeof services[0]};
}();

void Machine::InputStatus(qv7::InterruptRegs& r, uint16_t) {
    Sync();
    r.eax = (r.eax & 0xFFFFFF00u) | (keyboard_.Waiting() ? 0xFF : 0x00);
}

}  // namespace pc
