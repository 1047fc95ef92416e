// The program's console output on the host's standard output. On a terminal (glibc's hosts),
// standard output is a stream that converts what the program writes, code page 437 and the
// letters the archive's record laid into free codes, to the terminal's character set as its
// locale names it (UTF-8, or an 8-bit set), and sends no control code a terminal would act on;
// to a file or a pipe the bytes go as the program wrote them.
#include "hosts/core/console.h"

#include <cstdio>
#include <memory>

#ifdef __GLIBC__
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "shared/encodings/terminal_text.h"

namespace core {

namespace {

#ifdef __GLIBC__
std::string codeset;                             // the terminal's character set
std::unique_ptr<encodings::TerminalText> shown;  // null when standard output is no terminal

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
    static const bool opened = [] {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
#ifdef __GLIBC__
        if (isatty(STDOUT_FILENO)) {
            codeset = TerminalCodeset();
            shown = std::make_unique<encodings::TerminalText>(codeset);
            cookie_io_functions_t io{};
            io.write = WriteShown;
            if (FILE* converted = fopencookie(nullptr, "w", io)) {
                std::setvbuf(converted, nullptr, _IONBF, 0);
                stdout = converted;  // glibc's stdout is a variable a program may set
            } else {
                shown.reset();
            }
        }
#endif
        return true;
    }();
    (void)opened;
#ifdef __GLIBC__
    if (shown) {
        *shown = encodings::TerminalText(codeset);
        LayLetters(*shown, drive);
    }
#else
    (void)drive;
#endif
}

void FlushConsole() {
    std::fflush(stdout);
}

std::string ConsoleUtf8(const std::string& bytes, pc::Drive& drive) {
    encodings::TerminalText text("UTF-8");
    LayLetters(text, drive);
    return text.Convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace core
