// The machine's interrupts: each goes to the device that owns its vector (the video BIOS, the
// BIOS keyboard, DOS's console, the DPMI host), directly or, for the real-mode interrupts that
// DPMI 0300h simulates, with the registers of the call structure; every call is logged with its
// registers.
#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "seam/bios_records.h"
#include "shared/lines/lines.h"

namespace pc {

const Machine::Vector* Machine::FindVector(uint8_t number, bool realMode) const {
    for (const Vector* v :
         {&kVideoBios, &kRealModeVideoBios, &kKeyboardBios, &kDosConsole, &kDpmiHost}) {
        if (v->number == number && v->realMode == realMode) return v;
    }
    return nullptr;
}

void Machine::Dispatch(const Vector& vector, qv7::InterruptRegs& r, uint16_t es) {
    if (vector.clearsCarry) r.carry = 0;
    const uint16_t function = vector.functionInAh ? uint8_t(r.eax >> 8) : uint16_t(r.eax);
    for (size_t i = 0; i < vector.count; ++i) {
        if (vector.services[i].function == function) {
            (this->*vector.services[i].answer)(r, es);
            return;
        }
    }
    Log(vector.unanswered, function);
    if (vector.unansweredError) Fail(r, vector.unansweredError);
}

void Machine::Interrupt(uint8_t number, qv7::InterruptRegs& r, uint16_t es, uint16_t ds) {
    EndDacBurst();
    const qv7::InterruptRegs in = r;
    char extra[160] = "";
    if (number == 0x31 && (r.eax & 0xFFFF) == 0x0300) DescribeCallStructure(r, es, extra);
    if (const Vector* vector = FindVector(number, false)) {
        Dispatch(*vector, r, es);
    } else {
        Log("int %02Xh: nothing answers", number);
    }
    Log("int %02Xh ax=%04Xh in: eax=%08X ebx=%08X ecx=%08X edx=%08X esi=%08X edi=%08X es=%04X "
        "ds=%04X out: eax=%08X ebx=%08X ecx=%08X edx=%08X esi=%08X edi=%08X cf=%u%s",
        number, in.eax & 0xFFFF, in.eax, in.ebx, in.ecx, in.edx, in.esi, in.edi, es, ds, r.eax,
        r.ebx, r.ecx, r.edx, r.esi, r.edi, r.carry ? 1 : 0, extra);
}

// The 50 bytes of a real-mode call structure, for the log line of its 0300h.
void Machine::DescribeCallStructure(const qv7::InterruptRegs& r, uint16_t es, char* out) {
    if (es != DpmiHost::kDataSelector) return;
    const uint8_t* s = Translate(r.edi, qv7::kRealModeCallBytes);
    constexpr char kLabel[] = " rmcs=";
    char* p = std::copy(kLabel, kLabel + sizeof kLabel - 1, out);
    for (uint32_t i = 0; i < qv7::kRealModeCallBytes; ++i) {
        *p++ = lines::kHexDigits[s[i] >> 4];
        *p++ = lines::kHexDigits[s[i] & 0xF];
    }
    *p = '\0';
}

// Simulates real-mode interrupt `number` with the registers of the call structure at `call`:
// EAX, EBX, ECX and EDI in, ES the segment of a buffer; EAX, EBX and ECX come back, the carry
// clear.
void Machine::RealModeCall(uint8_t number, uint8_t* call) {
    qv7::InterruptRegs r{};
    r.eax = qv7::Get32(call + qv7::kRealModeCallEax);
    r.ebx = qv7::Get32(call + qv7::kRealModeCallEbx);
    r.ecx = qv7::Get32(call + qv7::kRealModeCallEcx);
    r.edi = qv7::Get32(call + qv7::kRealModeCallEdi);
    if (const Vector* vector = FindVector(number, true)) {
        Dispatch(*vector, r, qv7::Get16(call + qv7::kRealModeCallEs));
    } else {
        Log("real-mode int %02Xh: nothing answers", number);
    }
    qv7::Put32(call + qv7::kRealModeCallEax, r.eax);
    qv7::Put32(call + qv7::kRealModeCallEbx, r.ebx);
    qv7::Put32(call + qv7::kRealModeCallEcx, r.ecx);
    qv7::Put16(call + qv7::kRealModeCallFlags, 0);  // carry clear
}

}  // namespace pc
