// The seam's answers on this machine: each platform call goes to the installed machine, and
// linear addresses are translated into host memory.
#include <cstdlib>

#include "machine/machine.h"

namespace pc {
namespace {
Machine* installed = nullptr;
}
void Install(Machine* machine) {
    installed = machine;
}
}  // namespace pc

namespace qv7 {

void CallInterrupt(uint8_t number, InterruptRegs* regs) {
    pc::installed->Interrupt(number, *regs, pc::DpmiHost::kDataSelector,
                             pc::DpmiHost::kDataSelector);
}

void CallInterruptSegs(uint8_t number, InterruptRegs* regs, uint16_t es, uint16_t ds) {
    pc::installed->Interrupt(number, *regs, es, ds);
}

uint16_t DataSelector() {
    return pc::DpmiHost::kDataSelector;
}

uint16_t PortReadWord(uint16_t port) {
    return pc::installed->PortReadWord(port);
}

void PortWriteByte(uint16_t port, uint8_t value) {
    pc::installed->PortWriteByte(port, value);
}

// The run-time's kbhit: no character is ever pushed back, so it asks DOS (21h, 0Bh).
int KeyWaiting() {
    InterruptRegs r{};
    r.eax = 0x0B00;
    CallInterrupt(0x21, &r);
    return int8_t(r.eax & 0xFF);
}

uint8_t* LinearToPointer(uint32_t linear, uint32_t size) {
    return pc::installed->Translate(linear, size);
}

uint32_t PointerToLinear(const void* pointer, uint32_t size) {
    return pc::installed->LinearOf(pointer, size);
}

void* MemAlloc(uint32_t size) {
    return pc::installed->HeapAlloc(size);
}

void MemFree(void* block) {
    pc::installed->HeapFree(block);
}

// DOS names: any case of the letters finds the file, and a folder is no file.
File* FileOpen(const char* name) {
    return pc::installed->Files().Open(name, pc::Opens::kAnyStream);
}

File* FileOpenRegular(const char* name) {
    return pc::installed->Files().Open(name, pc::Opens::kRegularOnly);
}

uint32_t FileRead(File* file, void* dest, uint32_t size) {
    pc::installed->BeforeFileRead(dest, size);
    return file->Read(dest, size);
}

bool FileSeek(File* file, int64_t offset, SeekFrom from) {
    return file->Seek(offset, from);
}

int64_t FileTell(File* file) {
    return file->Tell();
}

void FileClose(File* file) {
    pc::installed->Files().Close(file);
}

void Exit(int status) {
    pc::installed->Exit(status);
}

}  // namespace qv7
