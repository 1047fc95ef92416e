// qv7pack: the authoring tool of the invitation intro. Builds the data archive "qv7_inv.dat"
// from pictures, frames and a font, checks an archive and its info text, and unpacks one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build.h"
#include "check.h"
#include "files.h"
#include "unpack.h"

namespace {

// Turns the command line into one call of Build, Check or Unpack and the outcome into the exit
// status. The first argument picks the command and is removed, so that each command sees just its
// own arguments. Mistakes in the arguments are answered with the usage text and status 2 before
// any work starts. Failures during the work arrive as exceptions, which main prints on standard
// error and turns into status 1.
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// Printed after the message of each command line error, on standard error; the longer text below
// goes to standard output when help is asked for.
const char kUsage[] =
    "usage: qv7pack build -o OUT --font FONT --title TITLE --background BACKGROUND --frames DIR\n"
    "                     [--palette-block FILE]\n"
    "       qv7pack check ARCHIVE [INFOTEXT]\n"
    "       qv7pack unpack ARCHIVE DIR\n"
    "       qv7pack --help\n";

// The sizes and limits quoted here are plain text and do not follow a change in the code that
// applies them.
const char kHelp[] =
    "qv7pack builds, checks and unpacks qv7_inv.dat, the data archive of the invitation intro.\n"
    "\n"
    "qv7pack build -o OUT --font FONT --title TITLE --background BACKGROUND --frames DIR\n"
    "              [--palette-block FILE]\n"
    "    Packs the archive OUT. TITLE and BACKGROUND are 640x480 pictures; DIR holds the 10 or\n"
    "    11 frames of the animation, 320x200, taken in name order (with 10, frame 10 repeats\n"
    "    frame 9). Pictures are PNG files, indexed or true colour, or PCX files. An indexed\n"
    "    picture is stored index for index with its own palette; a true-colour one is\n"
    "    quantised to 256 colours, dithered. The frames show through the title's palette, so\n"
    "    they are mapped onto it unless they already use it. Colour 0 shows white during the\n"
    "    animation. The run-length data of the title must fit in 25766 bytes, that of the\n"
    "    background in 270490: large areas of one colour fit, noise and dithering do not.\n"
    "    FONT is a PSF1 or PSF2 font of 8x16 glyphs, gzipped or not, laid out in code page\n"
    "    437 through its Unicode table, or a raw font of 4096 bytes. FILE gives the 768\n"
    "    bytes of the palette block, which nothing shows (the title's palette if not given).\n"
    "    OUT is replaced only by a complete archive.\n"
    "\n"
    "qv7pack check ARCHIVE [INFOTEXT]\n"
    "    Tells block by block whether ARCHIVE, and the info text INFOTEXT (qv7_inf.dat), show\n"
    "    as meant: the size, the font, each picture's header, marker and pixel data; the info\n"
    "    text's lines that wrap, are cut or hold line feeds without CR, tabs or zero bytes, and\n"
    "    how far it scrolls. Problems end it with status 1, warnings do not.\n"
    "\n"
    "qv7pack unpack ARCHIVE DIR\n"
    "    Writes into DIR the title and background pictures (title.png, background.png), the 11\n"
    "    frames (frames/frame00.png to frame10.png, with the palette they show with), and the\n"
    "    font as a PSF2 font (font.psf) and a sheet of its 256 glyphs (font.png). Files that\n"
    "    are already there are never replaced.\n"
    "\n"
    "Exit status: 0 done, 1 failed or problems found, 2 a wrong command line.\n";

// Returns the status as well as printing, so that a caller can report and leave in one statement.
int BadCommandLine(const std::string& message) {
    std::fprintf(stderr, "qv7pack: %s\n%s", message.c_str(), kUsage);
    return kBadCommandLine;
}

// Takes options in any order, as "--font FILE" or "--font=FILE", and calls Build only when the
// whole line has been accepted. Exceptions from Build pass through to main.
int RunBuild(const std::vector<std::string>& args) {
    qv7pack::BuildOptions options;
    struct Option {
        const char* name;
        std::string* value;
    };
    // Each name is tied to the string it fills in `options`, so parsing, the check for repeats and
    // the check for missing options all work from this one table.
    const Option known[] = {
        {"-o", &options.out},          {"--font", &options.font},
        {"--title", &options.title},   {"--background", &options.background},
        {"--frames", &options.frames}, {"--palette-block", &options.paletteBlock},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        const size_t equals = name.find('=');
        // Only names with two dashes can be joined to a value: "-o=x" stays whole, matches no name
        // and is refused as unknown.
        const bool joined = name.rfind("--", 0) == 0 && equals != std::string::npos;
        if (joined) {
            // The value has to be taken before `name` is shortened. The split is at the first
            // equals sign, so "--font=a=b.psf" gives the value "a=b.psf".
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const Option* option = nullptr;
        for (const Option& o : known) {
            if (name == o.name) option = &o;
        }
        if (option == nullptr) return BadCommandLine("build: unknown argument " + args[i]);
        if (!joined) {
            if (i + 1 >= args.size()) return BadCommandLine("build: " + name + " needs a value");
            // Moving `i` on keeps the value from being read as an option in the next round. The
            // value is taken as it stands, even if it begins with a dash.
            value = args[++i];
        }
        // An empty string in `options` means "not given yet", so an empty value must be refused:
        // the checks for repeated and missing options could not see it.
        if (value.empty()) return BadCommandLine("build: " + name + " needs a value");
        if (!option->value->empty()) return BadCommandLine("build: " + name + " given twice");
        *option->value = value;
    }
    for (const Option& o : known) {
        // The palette block is the one option that may be left out; it is told apart by the
        // address of its string.
        if (o.value->empty() && o.value != &options.paletteBlock) {
            return BadCommandLine(std::string("build: ") + o.name + " is missing");
        }
    }
    qv7pack::Build(options);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looks through all the arguments before anything else, so "build --help" prints the help and
    // builds nothing.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    if (args.empty()) return BadCommandLine("a command is needed");
    const std::string command = args[0];
    // From here on args[0] is the command's first own argument, and the counts checked below leave
    // out the command itself.
    args.erase(args.begin());
    try {
        if (command == "build") return RunBuild(args);
        if (command == "check") {
            if (args.empty() || args.size() > 2) {
                return BadCommandLine("check takes an archive and, if wanted, an info text");
            }
            // Check returns true for a good result, which becomes status 0; false becomes 1, the
            // same status as for a failure.
            return qv7pack::Check(args[0], args.size() == 2 ? args[1] : "") ? 0 : kFailed;
        }
        if (command == "unpack") {
            if (args.size() != 2) return BadCommandLine("unpack takes an archive and a folder");
            qv7pack::Unpack(args[0], args[1]);
            return 0;
        }
    } catch (const qv7pack::Failure& failure) {
        // Standard output may be buffered, so it is flushed first to put the findings printed so
        // far ahead of the error message when both go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "qv7pack: %s\n", failure.what());
        return kFailed;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "qv7pack: %s\n", e.what());
        return kFailed;
    }
    // Reached only when no command matched, since each branch above returns or throws.
    return BadCommandLine("unknown command " + command);
}
