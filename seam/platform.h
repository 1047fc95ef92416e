// The platform seam: the few services of the DOS extender, the BIOS, the VGA ports and the
// C run-time that the program asks for. On a flat 32-bit DOS extender each is a handful of
// instructions; here they are answered by whatever machine the binary links.
#pragma once

#include <cstdint>

namespace qv7 {

// Register record of a software interrupt: loaded before the call, written back after it.
struct InterruptRegs {
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint32_t carry;  // non-zero when the service returned with the carry flag set
};

// Raises software interrupt `number` with the registers of `regs`.
void CallInterrupt(uint8_t number, InterruptRegs* regs);

// The same, with ES and DS loaded from `es` and `ds` before the interrupt.
void CallInterruptSegs(uint8_t number, InterruptRegs* regs, uint16_t es, uint16_t ds);

// The program's flat data selector (the DS it runs with).
uint16_t DataSelector();

// 16-bit read from and 8-bit write to an I/O port.
uint16_t PortReadWord(uint16_t port);
void PortWriteByte(uint16_t port, uint8_t value);

// The run-time's console test (kbhit): non-zero while a keystroke waits; removes nothing.
int KeyWaiting();

// The flat address model. Linear addresses are what the extender and the BIOS speak; on a flat
// 32-bit target both conversions are plain casts. `size` is the extent of memory reached.
uint8_t* LinearToPointer(uint32_t linear, uint32_t size);
uint32_t PointerToLinear(const void* pointer, uint32_t size);

// The run-time heap (malloc and free): null when the request cannot be granted.
void* MemAlloc(uint32_t size);
void MemFree(void* block);

// The run-time's files, opened for reading ("rb") by a DOS name in the current directory and read
// as a stream of bytes (fopen, fread, fseek, ftell, fclose). `File` is the run-time's record of
// an open file, which only the platform sees into.
struct File;
File* FileOpen(const char* name);  // null when DOS finds no file of that name
// The same, for a file the program can do without: only a regular file opens (null for a
// device, a pipe or a folder), and the open never waits.
File* FileOpenRegular(const char* name);
// Reads up to `size` bytes into `dest` and moves on past them: fewer only at the file's end or
// when the file cannot be read further.
uint32_t FileRead(File* file, void* dest, uint32_t size);
enum class SeekFrom { kStart, kCurrent, kEnd };
bool FileSeek(File* file, int64_t offset, SeekFrom from);  // false: the file cannot seek there
int64_t FileTell(File* file);  // the position from the start, -1 when it cannot be told
void FileClose(File* file);

// The run-time's exit: ends the program with `status`; open files are closed.
[[noreturn]] void Exit(int status);

}  // namespace qv7
