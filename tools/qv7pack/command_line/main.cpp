// qv7pack: the authoring tool of the invitation intro. Builds the data archive "qv7_inv.dat"
// from pictures, frames and a font, checks an archive and its info text, unpacks one, and makes
// the invitation into one web page.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "hosts/options/option_values.h"
#include "machine/memory.h"
#include "shared/encodings/code_pages.h"
#include "shared/version/version.h"
#include "tools/qv7pack/commands/build.h"
#include "tools/qv7pack/commands/check.h"
#include "tools/qv7pack/commands/page.h"
#include "tools/qv7pack/commands/text.h"
#include "tools/qv7pack/commands/unpack.h"
#include "tools/qv7pack/messages/failure.h"
#include "tools/qv7pack/pictures/contrast.h"
#include "tools/qv7pack/text/encoding.h"

namespace {

// Parses the command line and hands the options to the functions that do the work. main answers
// requests for help and version, takes the first argument as the command and passes on the rest.
// RunBuild and RunPage describe their options in tables that TakeOptions fills, while RunText and
// RunCheck walk the arguments themselves. In the option structures an empty string means not
// given, which is why empty values are refused. Wrong usage found here gives status 2 before a
// command starts its work; failures during the work arrive in main as exceptions and are turned
// into a status there.
constexpr int kFailed = 1;
// Also the status when an output turns out to be one of the inputs, which a command reports by an
// exception.
constexpr int kBadCommandLine = 2;

// Goes to standard error below the message for each mistake found while parsing.
const char kUsage[] =
    "usage: qv7pack build -o OUT --font FONT --title TITLE --background BACKGROUND --frames DIR\n"
    "                     [--text-colour COLOUR] [--palette-block FILE] [--fit] [--crop]\n"
    "                     [--font-encoding CODEPAGE] [--text TEXT [--from ENCODING] [--text-out "
    "FILE]]\n"
    "       qv7pack text IN -o OUT [--from ENCODING] [--no-wrap | --farewell]\n"
    "       qv7pack check ARCHIVE [INFOTEXT] [--memory MB]\n"
    "       qv7pack unpack ARCHIVE DIR\n"
    "       qv7pack page -o OUT.html [--archive FILE] [--text FILE] [--farewell FILE]\n"
    "                    [--source-text FILE] [--title TEXT] [--web DIR]\n"
    "       qv7pack --help | --version\n";

// The numbers are written out by hand and must follow the format. 25766 is the title block of
// 26663 bytes less 128 of header and 769 of palette marker and palette, and 270490 is 271387 less
// the same 897. Raw font sizes are 256 glyphs of 16, 14 or 8 rows: 4096, 3584 or 2048 bytes. The
// text entries mirror the band's: 255 - 0 is 255 and 255 - 31 is 224.
const char kHelp[] =
    "qv7pack builds, checks and unpacks qv7_inv.dat, the data archive of the invitation intro,\n"
    "makes its info text qv7_inf.dat, and makes the invitation into one web page.\n"
    "\n"
    "qv7pack build -o OUT --font FONT --title TITLE --background BACKGROUND --frames DIR\n"
    "              [--text-colour COLOUR] [--palette-block FILE] [--fit] [--crop]\n"
    "              [--font-encoding CODEPAGE] [--text TEXT [--from ENCODING] [--text-out FILE]]\n"
    "    Packs the archive OUT. TITLE and BACKGROUND are 640x480 pictures; DIR holds the 10 or\n"
    "    11 frames of the animation, 320x200, taken in natural order (f2.png before f10.png;\n"
    "    with 10, frame 10 repeats frame 9; with 11, frame 10 is stored but never shown), or\n"
    "    is an animated GIF of 10 or 11 images, composed as a viewer shows them; each frame\n"
    "    shows for 3 retraces, about 20 frames a second, whatever the GIF's delays. Pictures are\n"
    "    PNG files, indexed or true colour, or PCX files. A picture of another size is scaled\n"
    "    to cover the size, keeping its proportions, and its middle taken (indexed ones by\n"
    "    nearest pixel); --crop cuts the middle out unscaled instead. An indexed picture is\n"
    "    stored index for index with its own palette; a true-colour title is quantised to 256\n"
    "    colours, dithered. The frames show through the title's palette, so they are mapped\n"
    "    onto it unless they already use it. Colour 0 shows white during the animation. The\n"
    "    run-length data of the title must fit in 25766 bytes, that of the background in\n"
    "    270490: large areas of one colour fit, noise and dithering do not. --fit simplifies\n"
    "    a title that does not fit (fewer colours, flat runs along the rows, no dithering)\n"
    "    until it does, and tells how far it then is from the picture.\n"
    "    The info text shows over rows 100 to 469 of the background: a text pixel over entry v\n"
    "    shows entry 255 - v. A true-colour background gets the band in 32 colours (entries 0\n"
    "    to 31) under one text colour (entries 224 to 255), and the rows the text never covers\n"
    "    192 colours of their own (entries 32 to 223), so they keep the picture's colours. By\n"
    "    COLOUR:\n"
    "      auto    (the default) white or black text, whichever the band's colours must change\n"
    "              less for\n"
    "      white, black or RRGGBB (hexadecimal)\n"
    "              that one colour\n"
    "    and the band's colours are darkened under light text, lightened under dark text, as\n"
    "    far as each needs to contrast 4.5:1 with it (WCAG ratio, of the colours as the DAC\n"
    "    shows them); or\n"
    "      none    no text colours: 256 colours of the picture, the text shows as it falls\n"
    "    An indexed background keeps its palette. Build and check tell what share of the first\n"
    "    screen's character cells read: the glyph's pixels and the background around them\n"
    "    apart by 4.5:1 (with the font and full lines of text; check takes the info text).\n"
    "    FONT is a PSF1 or PSF2 font of 8x16 glyphs (8x14 and 8x8 ones are centred in the 16\n"
    "    rows), gzipped or not, laid out in code page 437 through its Unicode table (without\n"
    "    one, glyph k is taken as code k, or as character k of --font-encoding CODEPAGE:\n"
    "    iso-8859-2, ...), or a raw font of 256 glyphs (4096, 3584 or 2048 bytes).\n"
    "    --text TEXT makes the info text with the font, as qv7pack text does (--from too),\n"
    "    into qv7_inf.dat beside OUT (or --text-out FILE): characters code page 437 lacks and\n"
    "    the font has are laid into codes the text leaves free, so the viewer shows the font's\n"
    "    own glyphs for them; more than the codes hold is refused. The palette block then\n"
    "    records them and their codes, for the web page, which shows the text below the\n"
    "    picture.\n"
    "    FILE gives the 768 bytes of the palette block, which nothing shows (the title's\n"
    "    palette, or the record of the letters laid, if not given); with letters laid, only\n"
    "    that record. OUT is replaced only by a complete archive; if it is a symbolic link the\n"
    "    file it names is replaced, and an existing file keeps its mode; a device, FIFO or\n"
    "    folder is refused.\n"
    "\n"
    "qv7pack text IN -o OUT [--from ENCODING] [--no-wrap | --farewell]\n"
    "    Makes the info text OUT (qv7_inf.dat) from IN as an editor saves it: UTF-8, with or\n"
    "    without a byte-order mark, UTF-16 with one, Windows-1252 (\"ANSI\"), ISO 8859-1, -2 or\n"
    "    -15, or code page 437. ENCODING is utf-8, utf-16, windows-1252, iso-8859-1, iso-8859-2,\n"
    "    iso-8859-15 or cp437; without it the bytes tell, and a text that is not UTF-8 and\n"
    "    whose bytes leave the code page in doubt is refused.\n"
    "    Writes code page 437 with CR LF: every character the code page has as its code, the\n"
    "    others as their closest form (curly quotes as straight ones, dashes as -, ... for the\n"
    "    ellipsis, letters without the accent the code page lacks) or as ?, listed with line\n"
    "    and column. Tabs are expanded to 8 columns, spaces at line ends dropped, lines longer\n"
    "    than the 78 characters the viewer shows wrapped at a word and listed (--no-wrap\n"
    "    refuses them instead), and the text ends with the two empty lines the viewer needs\n"
    "    to show its last line. OUT is written complete or not at all.\n"
    "    --farewell makes the organiser's farewell OUT (qv7_end.dat) instead: one or two lines\n"
    "    of at most 78 characters, which the program prints in text mode at the end in place\n"
    "    of its two credit lines.\n"
    "\n"
    "qv7pack check ARCHIVE [INFOTEXT] [--memory MB]\n"
    "    Tells block by block whether ARCHIVE, and the info text INFOTEXT (qv7_inf.dat), show\n"
    "    as meant: the size, the font, the letters laid into free codes that the palette\n"
    "    block records, each picture's header, marker and pixel data, how well text reads\n"
    "    over the background; the info text's encoding, its lines that wrap, are cut or hold\n"
    "    line feeds without CR, tabs or zero bytes, how far it scrolls, and whether its bitmap\n"
    "    fits the PC's memory (64 MB, or MB as the hosts' --memory takes it), with the most\n"
    "    lines that would.\n"
    "    Problems end it with status 1, warnings do not.\n"
    "\n"
    "qv7pack unpack ARCHIVE DIR\n"
    "    Writes into DIR the title and background pictures (title.png, background.png), the 11\n"
    "    frames (frames/frame00.png to frame10.png, with the palette they show with), and the\n"
    "    font as a PSF2 font (font.psf, its Unicode table naming the letters the palette\n"
    "    block records laid into free codes too) and a sheet of its 256 glyphs (font.png).\n"
    "    Files that are already there are never replaced.\n"
    "\n"
    "qv7pack page -o OUT.html [--archive FILE] [--text FILE] [--farewell FILE]\n"
    "             [--source-text FILE] [--title TEXT] [--web DIR]\n"
    "             [--show [--intro SECONDS] [--step SECONDS]]\n"
    "    Writes the invitation as one HTML file that plays when opened from the disk, with\n"
    "    no server: the web page of DIR (build/web, made by scripts/web.sh build) with its\n"
    "    program, the archive, the info text (qv7_inf.dat) and the farewell in it, gzipped;\n"
    "    each is DIR's own unless given. Below the picture the page shows the organiser's\n"
    "    own UTF-8 text given by --source-text (else the info text), its web and mail\n"
    "    addresses as links, and it is titled TEXT (else the text's first line with\n"
    "    letters). An archive or info text that check finds problems in is refused.\n"
    "    --show makes it open as a show for a big screen, as the page's ?show does: a button\n"
    "    starts it fullscreen, and it runs by itself for ever (--intro and --step as qv7inv's).\n"
    "\n"
    "qv7pack --version prints the version.\n"
    "\n"
    "Inputs must be regular files, and an output is never one of them (through a link too).\n"
    "Every file is written beside its name and renamed into place once complete; when that\n"
    "fails (a full disk), nothing is left and the system's reason is told.\n"
    "Exit status: 0 done, 1 failed or problems found, 2 a wrong command line (an output\n"
    "that is one of the inputs included).\n";

// Returns the status so that a caller can report and leave in one statement. The message may hold
// the user's own words, so it is printed as an argument and never used as the format.
int BadCommandLine(const std::string& message) {
    std::fprintf(stderr, "qv7pack: %s\n%s", message.c_str(), kUsage);
    return kBadCommandLine;
}

// Accepts options and the input name in any order. Unlike TakeOptions it has no NAME=VALUE form,
// so --from=utf-8 ends as an unknown argument.
int RunText(const std::vector<std::string>& args) {
    qv7pack::TextOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--no-wrap") {
            options.noWrap = true;
        } else if (a == "--farewell") {
            options.farewell = true;
        } else if (a == "-o" || a == "--from") {
            // An empty value is refused because it would look like an option not given, both to
            // the test for repeats below and to the checks after the loop.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return BadCommandLine("text: " + a + " needs a value");
            }
            std::string& value = a == "-o" ? options.out : options.from;
            if (!value.empty()) return BadCommandLine("text: " + a + " given twice");
            // Stepping i past the value keeps the loop from reading it again as the input name.
            value = args[++i];
            // Checked while parsing, so a misspelt encoding is answered with the usage and status
            // 2 before the text is converted.
            if (a == "--from" && !qv7pack::KnownEncoding(value)) {
                return BadCommandLine("text: --from takes " + qv7pack::EncodingNames() + ", not " +
                                      value);
            }
        } else if (options.in.empty() && !a.empty() && a[0] != '-') {
            // Only the first plain name is taken. A second one falls through to the refusal below,
            // as does any unknown word that starts with a dash.
            options.in = a;
        } else {
            return BadCommandLine("text: unknown argument " + a);
        }
    }
    if (options.in.empty()) return BadCommandLine("text: the text to convert is missing");
    if (options.out.empty()) return BadCommandLine("text: -o is missing");
    qv7pack::ConvertText(options);
    return 0;
}

int RunCheck(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    uint32_t megabytes = pc::kDefaultExtendedMegabytes;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--memory") {
            // With --memory as the last argument an empty string is passed instead of reading past
            // the end, and any complaint about it comes from the parser. If the option is
            // repeated, the last value counts.
            const options::MemoryOption memory =
                options::ParseMemoryOption(i + 1 < args.size() ? args[++i] : "");
            if (!memory.error.empty()) return BadCommandLine("check: " + memory.error);
            megabytes = memory.megabytes;
        } else {
            files.push_back(args[i]);
        }
    }
    // The count is tested after the loop because --memory may stand before, between or after the
    // names. The order of the names matters: archive first, then info text.
    if (files.empty() || files.size() > 2) {
        return BadCommandLine("check takes an archive and, if wanted, an info text");
    }
    // An empty second name tells Check that no info text was given. Check returns true when it
    // finds no problem, so false becomes status 1.
    return qv7pack::Check(files[0], files.size() == 2 ? files[1] : "", megabytes) ? 0 : kFailed;
}

// Ties an option's name to the string that receives its value. The string belongs to the caller,
// must outlive the parsing and must start empty, since TakeOptions takes a filled one for a
// repeated option.
struct Option {
    const char* name;
    std::string* value;
};

// An option without a value: set when given.
struct Flag {
    // Compared with the whole argument, so --fit=1 does not match --fit and is then refused as an
    // unknown option.
    const char* name;
    bool* set;
};

// Takes the values of `known` from `args` (NAME VALUE, or --NAME=VALUE), and the `flags`;
// what is wrong with them, or empty.
std::string TakeOptions(const std::string& command, const std::vector<std::string>& args,
                        const std::vector<Option>& known, const std::vector<Flag>& flags = {}) {
    for (size_t i = 0; i < args.size(); ++i) {
        // Flags are looked up first because they take no value; handled as an option, --fit would
        // swallow the argument after it.
        const auto flag = std::find_if(flags.begin(), flags.end(),
                                       [&](const Flag& f) { return args[i] == f.name; });
        if (flag != flags.end()) {
            if (*flag->set) return command + ": " + args[i] + " given twice";
            *flag->set = true;
            continue;
        }
        std::string name = args[i], value;
        const size_t equals = name.find('=');
        // Only names with two dashes may be joined to their value, so -o=x is not split and is
        // refused as unknown. The split is at the first equals sign: --title=a=b gives the name
        // --title and the value a=b.
        const bool joined = name.rfind("--", 0) == 0 && equals != std::string::npos;
        if (joined) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // Stays null when no name matches. The whole table is searched without stopping, which is
        // harmless as long as its names differ.
        const Option* option = nullptr;
        for (const Option& o : known) {
            if (name == o.name) option = &o;
        }
        if (option == nullptr) return command + ": unknown argument " + args[i];
        if (!joined) {
            // The next argument is taken whatever it looks like, so a value may begin with a dash.
            if (i + 1 >= args.size()) return command + ": " + name + " needs a value";
            value = args[++i];
        }
        // Catches both --title= and a separate empty argument. Storing either would leave the
        // option looking as if it had not been given.
        if (value.empty()) return command + ": " + name + " needs a value";
        if (!option->value->empty()) return command + ": " + name + " given twice";
        *option->value = value;
    }
    return "";
}

// Goes from form to meaning: first the options themselves, then the missing ones, then those that
// depend on each other, then the values with a fixed set of choices. Each mistake returns at once,
// so Build runs only with options that passed all of these tests.
int RunBuild(const std::vector<std::string>& args) {
    qv7pack::BuildOptions options;
    std::string textColour;
    const std::vector<Option> known = {
        {"-o", &options.out},
        {"--font", &options.font},
        {"--title", &options.title},
        {"--background", &options.background},
        {"--frames", &options.frames},
        {"--palette-block", &options.paletteBlock},
        {"--text-colour", &textColour},
        {"--font-encoding", &options.fontEncoding},
        {"--text", &options.text},
        {"--from", &options.from},
        {"--text-out", &options.textOut},
    };
    // Whatever is in the table above but not here is required: -o, --font, --title, --background
    // and --frames. A new option that may be left out has to be added to both lists.
    const std::string* optional[] = {&options.paletteBlock, &textColour,   &options.fontEncoding,
                                     &options.text,         &options.from, &options.textOut};
    const std::string wrong =
        TakeOptions("build", args, known, {{"--fit", &options.fit}, {"--crop", &options.crop}});
    if (!wrong.empty()) return BadCommandLine(wrong);
    for (const Option& o : known) {
        // The search compares addresses, not contents, so it asks whether this very string is an
        // optional one. Going by contents would not work, as all the strings left out are equally
        // empty.
        if (o.value->empty() &&
            std::find(std::begin(optional), std::end(optional), o.value) == std::end(optional)) {
            return BadCommandLine(std::string("build: ") + o.name + " is missing");
        }
    }
    // Both options only shape the info text made from --text, so without it they would have
    // nothing to act on.
    if (options.text.empty() && (!options.from.empty() || !options.textOut.empty())) {
        return BadCommandLine("build: --from and --text-out go with --text");
    }
    if (!options.from.empty() && !qv7pack::KnownEncoding(options.from)) {
        return BadCommandLine("build: --from takes " + qv7pack::EncodingNames() + ", not " +
                              options.from);
    }
    if (!options.fontEncoding.empty() && !encodings::FindCodePage(options.fontEncoding)) {
        return BadCommandLine("build: --font-encoding takes " + encodings::CodePageNames() +
                              ", not " + options.fontEncoding);
    }
    // Kept apart from the colour itself so that Build can tell an explicit --text-colour auto from
    // no option at all.
    options.textColourGiven = !textColour.empty();
    if (options.textColourGiven) {
        // An empty result means the word is neither a known name nor a colour. It is tested before
        // the value is read, because reading an empty optional is undefined.
        const std::optional<qv7pack::TextColour> parsed = qv7pack::ParseTextColour(textColour);
        if (!parsed) {
            return BadCommandLine("build: --text-colour takes auto, white, black, none or " +
                                  std::string("RRGGBB, not ") + textColour);
        }
        options.textColour = *parsed;
    }
    qv7pack::Build(options);
    return 0;
}

// Only -o is required. The other strings may reach MakePage empty, which stands for an option not
// given.
int RunPage(const std::vector<std::string>& args) {
    qv7pack::PageOptions options;
    const std::vector<Option> known = {
        {"-o", &options.out},
        {"--archive", &options.archive},
        {"--text", &options.text},
        {"--farewell", &options.farewell},
        {"--source-text", &options.sourceText},
        {"--title", &options.title},
        {"--web", &options.web},
        {"--intro", &options.intro},
        {"--step", &options.step},
    };
    const std::string wrong = TakeOptions("page", args, known, {{"--show", &options.show}});
    if (!wrong.empty()) return BadCommandLine(wrong);
    if (options.out.empty()) return BadCommandLine("page: -o is missing");
    // Refused if either one is given without --show; --step alone is enough. Their values are not
    // examined here but passed on as text.
    if (!options.show && !(options.intro.empty() && options.step.empty()))
        return BadCommandLine("page: --intro and --step go with --show");
    options.memoryMegabytes = pc::kDefaultExtendedMegabytes;  // the page's PC, unless ?memory=
    qv7pack::MakePage(options);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The search covers all arguments before the command is looked at, so qv7pack build --help
    // prints the help even though the options of build are missing. If both requests are given,
    // the first one is answered.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (a == "--version") {
            version::Print("qv7pack");
            return 0;
        }
    }
    if (args.empty()) return BadCommandLine("a command is needed");
    const std::string command = args[0];
    // Leaves the command its own arguments only, so index 0 is the first word after its name.
    args.erase(args.begin());
    try {
        if (command == "build") return RunBuild(args);
        if (command == "text") return RunText(args);
        if (command == "page") return RunPage(args);
        if (command == "check") return RunCheck(args);
        if (command == "unpack") {
            // Unpack has no options, so its two arguments are told apart by position alone.
            if (args.size() != 2) return BadCommandLine("unpack takes an archive and a folder");
            qv7pack::Unpack(args[0], args[1]);
            return 0;
        }
    } catch (const qv7pack::OutputIsInput& refusal) {
        // Ends with status 2 like other command line mistakes, but without the usage, since the
        // form of the command was right and only the choice of files was not.
        std::fprintf(stderr, "qv7pack: %s\n", refusal.what());
        return kBadCommandLine;
    } catch (const qv7pack::Failure& failure) {
        // Standard output may be buffered while standard error is not. Flushing puts what the
        // command has already printed ahead of the message when both go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "qv7pack: %s\n", failure.what());
        return kFailed;
    } catch (const std::exception& e) {
        // Takes the remaining standard exceptions, such as running out of memory, so that they too
        // end with a message and status 1 instead of terminating the program.
        std::fflush(stdout);
        std::fprintf(stderr, "qv7pack: %s\n", e.what());
        return kFailed;
    }
    // Reached only when no name matched, as each branch above returns or throws.
    return BadCommandLine("unknown command " + command);
}
