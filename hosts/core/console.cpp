// The program's console output on the host's standard output. On a terminal standard output
// is converted on its way, code page 437 and the letters the archive's record laid into free
// codes: on glibc's hosts by a stream that writes them in the terminal's character set as its
// locale names it (UTF-8, or an 8-bit set), sending no control code a terminal would act on; on
// Windows through a pipe that each run's end empties into the console as Unicode (WriteConsoleW,
// which the console shows in its own code page and font). To a file or a pipe the bytes go as
// the program wrote them.
#include "hosts/core/console.h"

#include <cstdio>
#include <memory>

#ifdef __GLIBC__
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#endif
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "shared/encodings/terminal_text.h"

namespace core {

namespace {

std::string codeset;                             // the terminal's character set
std::unique_ptr<encodings::TerminalText> shown;  // null when standard output is no terminal

#ifdef __GLIBC__
// The cookie stream's write: the program's bytes converted, all written to the terminal.
ssize_t WriteShown(void*, const char* bytes, size_t size) {
    const std::string text = shown->Convert(reinterpret_cast<const uint8_t*>(bytes), size);
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        at += size_t(n);
    }
    return ssize_t(size);
}

// The character set of the terminal as the environment's locale names it; ASCII when none.
std::string TerminalCodeset() {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (locale == locale_t(0)) return "ANSI_X3.4-1968";
    const std::string set = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return set;
}

// Standard output a converting stream of the terminal's character set.
bool ConvertToTerminal() {
    if (!isatty(STDOUT_FILENO)) return false;
    codeset = TerminalCodeset();
    cookie_io_functions_t io{};
    io.write = WriteShown;
    FILE* converted = fopencookie(nullptr, "w", io);
    if (converted == nullptr) return false;
    std::setvbuf(converted, nullptr, _IONBF, 0);
    stdout = converted;  // glibc's stdout is a variable a program may set
    return true;
}
#endif

#ifdef _WIN32
// The console standard output was, and the pipe the program's writes wait in until the run's
// end. The program writes a few lines at most; the pipe holds far more, so no write waits.
HANDLE console = nullptr, pending = nullptr;
constexpr DWORD kPendingBytes = 1 << 16;

// Standard output a pipe, emptied into the console by FlushConsole.
bool ConvertToConsole() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
    // The console's handle of its own: the run-time closes the one it had when the pipe takes
    // its place.
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, out, self, &console, 0, FALSE, DUPLICATE_SAME_ACCESS)) return false;
    HANDLE write = nullptr;
    if (!CreatePipe(&pending, &write, nullptr, kPendingBytes)) return false;
    const int fd = _open_osfhandle(intptr_t(write), _O_BINARY);
    if (fd < 0 || _dup2(fd, _fileno(stdout)) != 0) return false;
    _close(fd);
    codeset = "UTF-8";
    return true;
}

// What waits in the pipe, converted, written to the console.
void EmptyIntoConsole() {
    DWORD waiting = 0;
    while (PeekNamedPipe(pending, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
        std::string bytes(waiting, '\0');
        DWORD n = 0;
        if (!ReadFile(pending, bytes.data(), waiting, &n, nullptr) || n == 0) return;
        bytes.resize(n);
        const std::string utf8 =
            shown->Convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::wstring wide(utf8.size(), L'\0');
        const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()),
                                              wide.data(), int(wide.size()));
        DWORD written = 0;
        if (chars > 0) WriteConsoleW(console, wide.data(), DWORD(chars), &written, nullptr);
    }
}
#endif

// Opening a file gives up at once on one that has nothing to read yet.
struct NoWait : pc::FileWait {
    bool LookAgain(const char*, int) override { return false; }
};

// Shows the letters the archive of `drive` records laid into codes in their place.
void LayLetters(encodings::TerminalText& text, pc::Drive& drive) {
    NoWait wait;
    const std::unique_ptr<qv7::File> archive =
        drive.Open(qv7::kArchiveName, pc::Opens::kRegularOnly, wait);
    uint8_t block[qv7::kPaletteBlockBytes];
    if (!archive || !archive->Seek(qv7::kPaletteBlockOffset, qv7::SeekFrom::kStart) ||
        archive->Read(block, sizeof block) != sizeof block)
        return;
    for (const qv7::LaidLetter& letter : qv7::ReadLaidLetters(block))
        text.Lay(letter.code, letter.character);
}

}  // namespace

void OpenConsole(pc::Drive& drive) {
    static const bool converted = [] {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
#if defined(__GLIBC__)
        return ConvertToTerminal();
#elif defined(_WIN32)
        return ConvertToConsole();
#else
        return false;  // the page shows the output itself, as Unicode
#endif
    }();
#if defined(__GLIBC__) || defined(_WIN32)
    if (!converted) return;
    shown = std::make_unique<encodings::TerminalText>(codeset);
    LayLetters(*shown, drive);
#else
    (void)converted;
    (void)drive;
#endif
}

void FlushConsole() {
    std::fflush(stdout);
#ifdef _WIN32
    if (shown) EmptyIntoConsole();
#endif
}

std::string ConsoleUtf8(const std::string& bytes, pc::Drive& drive) {
    encodings::TerminalText text("UTF-8");
    LayLetters(text, drive);
    return text.Convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace core
