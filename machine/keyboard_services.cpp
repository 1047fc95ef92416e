// The BIOS keyboard's services on the machine, int 16h:
//   AH 00h, 10h  read a keystroke, waiting for one: AH = scan code, AL = character
//   AH 01h, 11h  peek: AX = the next keystroke, 0 when none waits
//   AH 02h       shift flags: AL = 0, none held
#include "machine/machine.h"

namespace pc {

using M = Machine;

const M::Vector M::kKeyboardBios = [] {
    static const Service services[] = {{0x00, &M::ReadKeystroke},
                                       {0x10, &M::ReadKeystroke},
                                       {0x01, &M::PeekKeystroke},
                                       {0x11, &M::PeekKeystroke},
                                       {0x02, &M::ShiftFlags}};
    return Vector{.number = 0x16,
                  .realMode = false,
                  .functionInAh = true,
                  .clearsCarry = false,
                  .unanswered = "int 16h: function %02Xh is not answered",
                  .unansweredError = 0,
                  .services = services,
                  .count = sizeof services / sizeof services[0]};
}();

void Machine::ReadKeystroke(qv7::InterruptRegs& r, uint16_t) {
    while (!keyboard_.Waiting()) host_.WaitForKey(*this);
    const Keystroke k = keyboard_.Take();
    SetAx(r, uint16_t(k.scan << 8 | k.ascii));
}

void Machine::PeekKeystroke(qv7::InterruptRegs& r, uint16_t) {
    Sync();
    const Keystroke k = keyboard_.Next();
    SetAx(r, uint16_t(k.scan << 8 | k.ascii));
}

void Machine::ShiftFlags(qv7::InterruptRegs& r, uint16_t) {
    r.eax &= 0xFFFFFF00u;
}

}  // namespace pc
