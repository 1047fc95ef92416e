// double-click.exe PROGRAM [ARGS...]: runs PROGRAM as Explorer does on a double-click, with no
// console and no standard handles, waits for it and prints its exit status on standard output
// ("status N"). For the Windows tests under Wine.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) line += L"\"" + std::wstring(argv[i]) + L"\" ";
    FreeConsole();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION child;
    if (argc < 2 || !CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                                    nullptr, nullptr, &startup, &child)) {
        std::printf("cannot start it (error %lu)\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    std::printf("status %lu\n", status);
    return 0;
}
