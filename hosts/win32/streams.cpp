// Where qv7inv.exe's output goes: the console it was started from, or a message box.
#include "hosts/win32/streams.h"

#include <windows.h>

#include <string>

#include "hosts/core/console.h"

namespace win32 {

namespace {

// A standard handle that leads somewhere: a console, a file or a pipe.
bool Given(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The bytes the program wrote (code page 437 and the letters the archive of the current
// directory laid into codes, "\n\r" line ends) as the text of a message box.
std::wstring BoxText(const std::string& bytes, int status) {
    std::string lines;
    for (char c : bytes) {
        if (c == '\r') continue;
        if (c == '\n') lines += '\r';
        lines += c;
    }
    while (!lines.empty() && (lines.back() == '\n' || lines.back() == '\r')) lines.pop_back();
    if (status != 0) lines += "\r\n\r\n(exit status " + std::to_string(status) + ")";
    const std::string utf8 = core::ConsoleUtf8(lines, pc::CurrentDirectory());
    std::wstring text(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(),
                                      int(text.size()));
    text.resize(size_t(n > 0 ? n : 0));
    return text;
}

// Ctrl-C in the console is the child's to answer (it attaches to the console too); this
// process waits for the child's end.
BOOL WINAPI LeaveToTheChild(DWORD) {
    return TRUE;
}

// This program again, with the same command line, its standard output and error `output`;
// its status, or none when it could not be started.
std::optional<int> RunChild(HANDLE output) {
    wchar_t exe[MAX_PATH + 1];
    if (!GetModuleFileNameW(nullptr, exe, MAX_PATH + 1)) return std::nullopt;
    std::wstring line = GetCommandLineW();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = startup.hStdError = output;
    PROCESS_INFORMATION child;
    if (!CreateProcessW(exe, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child))
        return std::nullopt;
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    return int(status);
}

}  // namespace

std::optional<int> RunWhereTheOutputIsSeen() {
    if (Given(STD_OUTPUT_HANDLE)) {
        // A console given as output (the parent's): its Ctrl-C reaches this process too.
        if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR)
            AttachConsole(ATTACH_PARENT_PROCESS);
        return std::nullopt;
    }
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE) return std::nullopt;
        SetConsoleCtrlHandler(LeaveToTheChild, TRUE);
        const std::optional<int> status = RunChild(console);
        CloseHandle(console);
        return status;
    }
    wchar_t folder[MAX_PATH + 1], path[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"qv7", 0, path))
        return std::nullopt;
    const HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<int> status = RunChild(file);
    std::string bytes;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    for (DWORD n = 0; ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0;)
        bytes.append(buffer, n);
    CloseHandle(file);
    DeleteFileW(path);
    if (!status) return std::nullopt;
    if (!bytes.empty() || *status != 0) {
        MessageBoxW(nullptr, BoxText(bytes, *status).c_str(), L"qv7inv",
                    MB_OK | MB_SETFOREGROUND | (*status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
    }
    return status;
}

}  // namespace win32
