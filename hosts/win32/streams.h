// The standard streams of the Windows programs. Both carry the program's bytes as they are
// ("\n\r" stays "\n\r"). A program of the GUI subsystem has no console of its own: started from
// cmd or PowerShell it writes to theirs; double-clicked, what it writes is kept and shown in a
// message box at the end, where it would otherwise be lost.
#pragma once

namespace win32 {

// Standard input, output and error in binary mode. Linked into both programs, this happens
// before main; again after the streams are reopened.
void MakeStreamsBinary();

// Connects stdout and stderr: to where the parent sent them, else to the parent's console,
// else to a file of their own that ShowKeptOutput shows.
void ConnectStreams();

// When the output was kept: the message box with what the run wrote (and its status, when it
// is not 0). Does nothing when the streams went to a console or a file.
void ShowKeptOutput(int status);

}  // namespace win32
