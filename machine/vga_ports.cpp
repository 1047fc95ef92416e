// The VGA's ports on the machine:
//   3C8h  write  DAC write index
//   3C9h  write  DAC data: red, green and blue in turn
//   3DAh  read   input status register 1, bits 3 and 0 set during the vertical sync pulse
#include "machine/machine.h"

namespace pc {

namespace {
using M = Machine;
}

const M::PortTable M::kVgaPorts = [] {
    static const PortHandler ports[] = {
        {0x3C8, nullptr, &M::WriteDacIndex, &PortCounts::dacIndexWrites, true},
        {0x3C9, nullptr, &M::WriteDacData, &PortCounts::dacDataWrites, true},
        {0x3DA, &M::ReadInputStatus, nullptr, &PortCounts::statusReads, false},
    };
    return PortTable{ports, sizeof ports / sizeof ports[0]};
}();

void Machine::WriteDacIndex(uint8_t value) {
    vga_.dac.WriteIndex(value);
}

void Machine::WriteDacData(uint8_t value) {
    vga_.dac.WriteData(value);
}

// A read of 3DAh in the same interval as the one before it is a spinning poll: time moves on
// to the interval's end, and the poll sees the next interval even if a real-time host wakes
// past its end.
uint16_t Machine::ReadInputStatus() {
    Sync();
    uint64_t interval = vga_.StatusInterval(host_.Now());
    if (interval == vga_.lastStatusInterval) {
        AdvanceTo(vga_.IntervalEnd(interval));
        ++interval;
    }
    vga_.lastStatusInterval = interval;
    return Vga::InputStatus(interval);
}

}  // namespace pc
