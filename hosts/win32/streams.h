// The standard streams of qv7inv.exe. (Both Windows programs carry the program's bytes as they
// are, "\n\r" staying "\n\r": binary_streams.cpp.) A program of the GUI subsystem has no standard
// streams of its own: started from cmd or PowerShell its output goes to their console;
// double-clicked, it is kept and shown in a message box at the end, where it would otherwise be
// lost.
#pragma once

#include <optional>

namespace win32 {

// When this process was given no standard output (the C run-time's streams then lead nowhere,
// and cannot be reopened): runs the program again as a child whose output and error go to the
// console of the parent that started it, or else into a file that a message box shows when the
// child has ended (with its status, when that is not 0), and returns the child's status. None
// when the process has somewhere to write, and goes on.
std::optional<int> RunWhereTheOutputIsSeen();

}  // namespace win32
