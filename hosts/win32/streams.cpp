// The console, or the message box, of qv7inv.exe.
#include "hosts/win32/streams.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace win32 {

namespace {

FILE* kept = nullptr;  // what stdout and stderr write when there is nowhere to show it

// A standard handle the parent gave: a console, a file or a pipe.
bool Given(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The bytes the program wrote (code page 437, "\n\r" line ends) as the text of a message box.
std::wstring BoxText(const std::string& bytes, int status) {
    std::string lines;
    for (char c : bytes) {
        if (c == '\r') continue;
        if (c == '\n') lines += '\r';
        lines += c;
    }
    while (!lines.empty() && (lines.back() == '\n' || lines.back() == '\r')) lines.pop_back();
    if (status != 0) lines += "\r\n\r\n(exit status " + std::to_string(status) + ")";
    std::wstring text(lines.size(), L'\0');
    const int n =
        MultiByteToWideChar(437, 0, lines.data(), int(lines.size()), text.data(), int(text.size()));
    text.resize(size_t(n > 0 ? n : 0));
    return text;
}

}  // namespace

void ConnectStreams() {
    if (Given(STD_OUTPUT_HANDLE) || Given(STD_ERROR_HANDLE)) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
        MakeStreamsBinary();
        return;
    }
    wchar_t folder[MAX_PATH + 1], path[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"qv7", 0, path)) return;
    kept = _wfopen(path, L"w+bD");  // D: removed when closed
    if (!kept) return;
    _dup2(_fileno(kept), _fileno(stdout));
    _dup2(_fileno(kept), _fileno(stderr));
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void ShowKeptOutput(int status) {
    if (!kept) return;
    std::fflush(stdout);
    std::fflush(stderr);
    std::string bytes;
    std::fseek(kept, 0, SEEK_SET);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, kept)) > 0;) bytes.append(buffer, n);
    if (bytes.empty() && status == 0) return;
    const std::wstring text = BoxText(bytes, status);
    MessageBoxW(nullptr, text.c_str(), L"qv7inv",
                MB_OK | MB_SETFOREGROUND | (status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
}

}  // namespace win32
