// qv7pack: the authoring tool of the invitation intro. Builds the data archive "qv7_inv.dat"
// from pictures, frames and a font, checks an archive and its info text, unpacks one, and makes
// the invitation into one web page. Each command's options are one table, from which its
// parsing, its messages and its lines of the usage and the help come.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hosts/options/host_options.h"
#include "hosts/show/show_schedule.h"
#include "machine/memory.h"
#include "shared/command_line/option_table.h"
#include "shared/encodings/code_pages.h"
#include "shared/version/version.h"
#include "tools/qv7pack/commands/build.h"
#include "tools/qv7pack/commands/check.h"
#include "tools/qv7pack/commands/page.h"
#include "tools/qv7pack/commands/page_html.h"
#include "tools/qv7pack/commands/text.h"
#include "tools/qv7pack/commands/unpack.h"
#ifdef QV7_WINDOWS_COMMAND  // not in the studio's build for the browser, which has no libzip
#include "tools/qv7pack/commands/windows.h"
#endif
#include "tools/messages/failure.h"
#include "tools/messages/printable.h"
#include "tools/pictures/contrast.h"
#include "tools/qv7pack/text/encoding.h"

namespace {

using namespace command_line;  // Table, Row, the rows' readers and traits

// Turns the arguments into a call of one command and the command's outcome into an exit status.
// Each command has a table function, whose rows point into an options object, a help text and an
// entry in kCommands; the table is made on a throwaway object for the synopsis and on a live one
// for parsing. main answers --help and --version first, then runs the entry named by the first
// argument with the arguments after it. A wrong command line comes back as a string and a failure
// of the work as an exception; main turns both into a message on standard error and a status.
constexpr int kFailed = 1;
// Also the status of two refusals that come as exceptions once a command is running: OutputIsInput
// and EncodingInDoubt.
constexpr int kBadCommandLine = 2;

// The empty line at the end sets the first command's synopsis apart, since Help() appends it
// directly.
const char kIntro[] =
    "qv7pack builds, checks and unpacks qv7_inv.dat, the data archive of the invitation intro,\n"
    "makes its info text qv7_inf.dat, and makes the invitation into one web page.\n"
    "\n";

// The exit statuses named here are typed by hand and must agree with kFailed and kBadCommandLine.
const char kEnd[] =
    "qv7pack --version prints the version.\n"
    "\n"
    "Inputs must be regular files, and an output is never one of them nor another output\n"
    "(through a link too). A command's outputs are written beside their names and renamed\n"
    "into place together once all are complete; when that fails (a full disk), nothing new is\n"
    "left, the files there before stay, and the system's reason is told. A font, an info text\n"
    "or an archive larger than its limit is refused before it is read. File names and text\n"
    "from files show their control characters as escapes (\\x1b, U+009B).\n"
    "Exit status: 0 done, 1 failed or problems found, 2 a wrong command line (an output\n"
    "that is an input or another output included).\n";

// The messages of the table of `command`; `operands` is said when its operands are too few or
// too many (empty: an operand too many is an unknown argument).
command_line::Wording WordingOf(const char* command, const char* operands = "") {
    // The command's name belongs in the messages themselves, because BadCommandLine puts only
    // "qv7pack: " before them. Messages for operands are handed in whole, so they spell the name
    // out, as in "check takes an archive and, if wanted, an info text".
    command_line::Wording w;
    w.context = command;
    w.unknown = "$0: unknown argument $1";
    w.missingValue = "$0: $1 needs a value";
    w.emptyIsMissing = true;
    w.twice = "$0: $1 given twice";
    w.missingOption = "$0: $1 is missing";
    w.missingOperand = operands;
    // One text serves for too few and too many operands. When it is empty the extra one is
    // reported with w.unknown, so w.unknown must be set before this line.
    w.extraOperand = *operands ? operands : w.unknown;
    w.goesWith = "$0: $1 $v with $2";
    w.exclusive = "$0: either $1 or $2, not both";
    // The row readers below return their message without the command's name but with the option's,
    // as in "--lang takes a language tag"; this pattern puts the rest in front.
    w.wrongValue = "$0: $1";
    w.joined = true;
    return w;
}

// --from ENCODING, into a std::string.
std::string TakeEncoding(const Row& row, const char* value) {
    // A reader returns the message for a wrong value, or an empty string once the value is stored.
    // The name is checked here, so a misspelt encoding is a wrong command line (status 2) before
    // any file is read.
    if (!qv7pack::KnownEncoding(value)) return qv7pack::UnknownEncoding(value);
    return TakeText(row, value);
}

// --text-colour COLOUR, into qv7pack::BuildOptions.
std::string TakeTextColour(const Row& row, const char* value) {
    // Parsed before anything is stored, so a wrong colour leaves the options as they were.
    const std::optional<qv7pack::TextColour> colour = qv7pack::ParseTextColour(value);
    if (!colour)
        return std::string("--text-colour takes auto, white, black, none or RRGGBB, not ") + value;
    // row.into has lost its type: the row that uses this reader must point at the whole
    // BuildOptions, not at its textColour as the text rows point at their fields. The compiler
    // cannot notice a mismatch.
    auto& o = *static_cast<qv7pack::BuildOptions*>(row.into);
    o.textColour = *colour;
    // Tells a colour that was asked for from the default, which the value alone cannot do:
    // `--text-colour auto` sets this too.
    o.textColourGiven = true;
    return "";
}

// --font-encoding CODEPAGE, into a std::string.
std::string TakeCodePage(const Row& row, const char* value) {
    // The message lists the names from the same module that looks them up, so a code page added
    // there needs no change here. The value is kept as text, not as the page that was found.
    if (!encodings::FindCodePage(value))
        return "--font-encoding takes " + encodings::CodePageNames() + ", not " + value;
    return TakeText(row, value);
}

// The rows hold pointers into `o`, so `o` must outlive the table and its parsing. A row gives the
// name, the placeholder for the value, the target, the reader, flags, and last the option it goes
// with: --fit-report is bound to --fit, and --from, --text-out and --farewell to --text.
Table BuildTable(qv7pack::BuildOptions& o) {
    Table t;
    t.wording = WordingOf("build");
    t.rows = {
        {"-o", "OUT", &o.out, TakeText, kRequired},
        {"--font", "FONT", &o.font, TakeText, kRequired},
        {"--title", "TITLE", &o.title, TakeText, kRequired},
        {"--background", "BACKGROUND", &o.background, TakeText, kRequired},
        {"--frames", "DIR", &o.frames, TakeText, kRequired},
        {"--text-colour", "COLOUR", &o, TakeTextColour, kNewLine},
        {"--palette-block", "FILE", &o.paletteBlock, TakeText},
        {"--fit", "", &o.fit, TakeFlag, kNewLine},
        {"--fit-report", "FILE.png", &o.fitReport, TakeText, 0, "--fit"},
        {"--lettering", "FILE", &o.lettering, TakeText},
        {"--crop", "", &o.crop, TakeFlag},
        {"--verbose", "", &o.verbose, TakeFlag},
        {"--font-encoding", "CODEPAGE", &o.fontEncoding, TakeCodePage, kNewLine},
        {"--text", "TEXT", &o.text, TakeText},
        {"--from", "ENCODING", &o.from, TakeEncoding, 0, "--text"},
        {"--text-out", "FILE", &o.textOut, TakeText, 0, "--text"},
        {"--farewell", "FILE", &o.farewell, TakeText, 0, "--text"},
    };
    return t;
}

// The figures are typed by hand and must follow the format. The room for run-length data is the
// block's size less 897 bytes, the PCX header of 128 and the palette with its marker, 769: 26663 -
// 897 = 25766 for the title and 271387 - 897 = 270490 for the background. The background's entries
// add up as 32 + 192 + 32 = 256.
const char kBuildHelp[] =
    "    Packs the archive OUT. TITLE and BACKGROUND are 640x480 pictures; DIR holds the 10 or\n"
    "    11 frames of the animation, 320x200, taken in natural order (f2.png before f10.png;\n"
    "    with 10, frame 10 repeats frame 9; with 11, frame 10 is stored but never shown), or\n"
    "    is an animated GIF of 10 or 11 images, composed as a viewer shows them; each frame\n"
    "    shows for 3 retraces, about 20 frames a second, whatever the GIF's delays. Pictures are\n"
    "    PNG, PCX, GIF, JPEG (turned as its EXIF orientation says), BMP or WebP files, of at\n"
    "    most 8192x8192 pixels (a frame 4096x4096). A picture of another size is scaled\n"
    "    to cover the size, keeping its proportions, and its middle taken (indexed ones by\n"
    "    nearest pixel); --crop cuts the middle out unscaled instead. An indexed picture is\n"
    "    stored index for index with its own palette; a true-colour title is quantised to 256\n"
    "    colours, dithered. The frames show through the title's palette, so they are mapped\n"
    "    onto it unless they already use it. Colour 0 shows white during the animation. The\n"
    "    run-length data of the title must fit in 25766 bytes, that of the background in\n"
    "    270490: large areas of one colour fit, noise and dithering do not. --fit simplifies\n"
    "    a title that does not fit (fewer colours, flat runs along the rows, no dithering)\n"
    "    until it does, and tells how far it then is from the picture. Its fine detail\n"
    "    (lettering, outlines, thin lines: strong contrast between neighbouring pixels) keeps\n"
    "    its colours and no run crosses it; a title whose detail alone cannot fit is refused\n"
    "    with the figures, and where less contrasted detail gave way to make room, build names\n"
    "    the regions; --fit-report FILE.png writes the title as given and as stored side by\n"
    "    side, those regions marked. --lettering FILE is a picture of the title's size with\n"
    "    transparency (a PNG with alpha) drawn over the title: its opaque pixels are kept\n"
    "    exactly (at most 192 colours), the rest blended, and --fit simplifies the picture\n"
    "    under them.\n"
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
    "    iso-8859-2, ...), or a raw font of 256 glyphs (4096, 3584 or 2048 bytes); at most\n"
    "    1 MB, unpacked too.\n"
    "    The glyphs of code page 437 the font lacks are counted in one warning, naming those\n"
    "    the info text uses; --verbose names them all.\n"
    "    --text TEXT makes the info text with the font, as qv7pack text does (--from too),\n"
    "    into qv7_inf.dat beside OUT (or --text-out FILE): characters code page 437 lacks and\n"
    "    the font has are laid into codes the text leaves free, so the viewer shows the font's\n"
    "    own glyphs for them; more than the codes hold is refused. The palette block then\n"
    "    records them and their codes, for the web page, which shows the text below the\n"
    "    picture.\n"
    "    --farewell FILE makes the farewell with the font too, as qv7pack text --farewell\n"
    "    does, into qv7_end.dat beside OUT: its letters code page 437 lacks take codes from\n"
    "    80h on that neither text uses (or the info text's own there), and\n"
    "    the record names them with the info text's, so that the hosts that show Unicode (a\n"
    "    UTF-8 terminal, the message box, the page) show the farewell's own letters.\n"
    "    FILE gives the 768 bytes of the palette block, which nothing shows (the title's\n"
    "    palette, or the record of the letters laid, if not given); with letters laid, only\n"
    "    that record. OUT and the info text are put in place together once both are complete,\n"
    "    or neither is; if one is a symbolic link the file it names is replaced, and an\n"
    "    existing file keeps its mode; a device, FIFO or folder is refused.\n";

// IN is the one operand and may stand among the options. kOrPrevious ties --farewell to the row
// just before it, so the two must stay neighbours: a farewell and --no-wrap exclude each other.
Table TextTable(qv7pack::TextOptions& o) {
    Table t;
    t.wording = WordingOf("text");
    // Set for the missing operand alone, after WordingOf was called without a text. A second
    // operand is therefore still reported as an unknown argument, not as a missing text.
    t.wording.missingOperand = "text: the text to convert is missing";
    t.rows = {
        {"IN", "", &o.in, TakeText, kOperand | kRequired},
        {"-o", "OUT", &o.out, TakeText, kRequired},
        {"--from", "ENCODING", &o.from, TakeEncoding},
        {"--no-wrap", "", &o.noWrap, TakeFlag},
        {"--farewell", "", &o.farewell, TakeFlag, kOrPrevious},
        {"--archive", "ARCHIVE", &o.archive, TakeText},
    };
    return t;
}

// The "status 2" promised here for a text whose encoding stays open is given by main's handler for
// EncodingInDoubt, not by the command's own return value.
const char kTextHelp[] =
    "    Makes the info text OUT (qv7_inf.dat) from IN as an editor saves it: UTF-8, with or\n"
    "    without a byte-order mark, UTF-16 with one, or any encoding the system converts\n"
    "    (iconv): ENCODING is its name in any case, with or without hyphens (windows-1250,\n"
    "    cp1251, koi8-r, iso-8859-2, cp852, mac-roman, ...); an unknown one is refused with the\n"
    "    closest names. Without it the bytes tell: UTF-8 and UTF-16 by their own, a code page\n"
    "    (Windows-1250, -1251, -1252, -1253, -1257, ISO 8859-2, -7, -15, KOI8-R, code page\n"
    "    437, 850, 852 or 866) only when it alone gives text of one language's letters that\n"
    "    the font has, with no control code or stray symbol; otherwise the text is refused\n"
    "    (status 2), naming the likeliest for --from.\n"
    "    Writes code page 437 with CR LF: every character the code page has as its code, the\n"
    "    others as their closest form (curly quotes as straight ones, dashes as -, ... for the\n"
    "    ellipsis, letters without the accent the code page lacks) or as ?, listed with line\n"
    "    and column. Tabs are expanded to 8 columns, spaces at line ends dropped, lines longer\n"
    "    than the 78 characters the viewer shows wrapped at a word and listed (--no-wrap\n"
    "    refuses them instead), and the text ends with the two empty lines the viewer needs\n"
    "    to show its last line. OUT is written complete or not at all. IN has at most 16 MB\n"
    "    (a farewell 64 KB), and no more lines than the program lays out.\n"
    "    --farewell makes the organiser's farewell OUT (qv7_end.dat) instead: one or two lines\n"
    "    of at most 78 characters, which the program prints in text mode at the end in place\n"
    "    of its two credit lines.\n"
    "    --archive ARCHIVE takes the letters code page 437 lacks that the archive's record\n"
    "    names (qv7pack build --text laid them into its font) at their codes, from 80h on for\n"
    "    the farewell, which the program prints as it is and the hosts that show Unicode show\n"
    "    as its letters; other such letters take their closest forms.\n";

// What the command line of check fills in; its fields become the three arguments of
// qv7pack::Check. infoText stays empty when no second operand is given.
struct CheckLine {
    std::string archive, infoText;
    // Stands when no memory option is given, so Check is always handed a size.
    uint32_t megabytes = pc::kDefaultExtendedMegabytes;
};

// INFOTEXT is an operand without kRequired, so one or two operands are accepted, and none or three
// give the same message. The memory row comes from the hosts' own options, so that check takes the
// same values as the programs that show the invitation.
Table CheckTable(CheckLine& line) {
    Table t;
    t.wording = WordingOf("check", "check takes an archive and, if wanted, an info text");
    t.rows = {
        {"ARCHIVE", "", &line.archive, TakeText, kOperand | kRequired},
        {"INFOTEXT", "", &line.infoText, TakeText, kOperand},
        options::MemoryRow(line.megabytes, "", kReadsEmpty),  // missing: its range is told
    };
    return t;
}

// The 64 MB is typed by hand, while the command starts from pc::kDefaultExtendedMegabytes; a
// change of that constant has to be repeated here.
const char kCheckHelp[] =
    "    Tells block by block whether ARCHIVE, and the info text INFOTEXT (qv7_inf.dat), show\n"
    "    as meant: the size, the font, the letters laid into free codes that the palette\n"
    "    block records, each picture's header, marker and pixel data, how well text reads\n"
    "    over the background; the info text's encoding, its lines that wrap, are cut or hold\n"
    "    line feeds without CR, tabs or zero bytes, how far it scrolls, and whether its bitmap\n"
    "    fits the PC's memory (64 MB, or MB as the hosts' --memory takes it), with the most\n"
    "    lines that would.\n"
    "    Problems end it with status 1, warnings do not.\n";

// The two operands of unpack, kept together only so that its table has one object to point into,
// as the tables of the other commands have.
struct UnpackLine {
    std::string archive, folder;
};

// The order of the rows decides which operand is which: the first is the archive, the second the
// folder. Both are required, so one operand and three get the same message.
Table UnpackTable(UnpackLine& line) {
    Table t;
    t.wording = WordingOf("unpack", "unpack takes an archive and a folder");
    t.rows = {
        {"ARCHIVE", "", &line.archive, TakeText, kOperand | kRequired},
        {"DIR", "", &line.folder, TakeText, kOperand | kRequired},
    };
    return t;
}

// The 11 frames here include frame 10, which the animation never shows.
const char kUnpackHelp[] =
    "    Writes into DIR the title and background pictures (title.png, background.png), the 11\n"
    "    frames (frames/frame00.png to frame10.png, with the palette they show with), and the\n"
    "    font as a PSF2 font (font.psf, its Unicode table naming the letters the palette\n"
    "    block records laid into free codes too) and a sheet of its 256 glyphs (font.png).\n"
    "    Files that are already there are never replaced, and DIR is made whole or not at all.\n";

// A show's seconds (--intro, --step) as the hosts take them, into a std::string.
std::string TakeSeconds(const Row& row, const char* value) {
    // Parsed only to check it: the text is stored as typed, not the number, and has to be parsed
    // again where it is used. Passing row.name lets one reader serve --intro and --step, each
    // named in its own message.
    const show::SecondsOption parsed = show::ParseSecondsOption(row.name, value);
    return parsed.error.empty() ? TakeText(row, value) : parsed.error;
}

// --lang CODE, into a std::string.
std::string TakeLanguage(const Row& row, const char* value) {
    // Whether the value is a language tag is decided by the page's own code, so the command line
    // and the page maker share one rule. The value is stored unchanged, in the case it was typed.
    if (!qv7pack::IsLanguageTag(value))
        return "--lang takes a language tag (en, pl, pt-BR), not '" + std::string(value) + "'";
    return TakeText(row, value);
}

// Only -o is required; the help tells what stands in for each of the others. --intro and --step
// are bound to --show. The options also hold the PC's memory, which has no row here and is set by
// the command's entry in kCommands.
Table PageTable(qv7pack::PageOptions& o) {
    Table t;
    t.wording = WordingOf("page");
    t.rows = {
        {"-o", "OUT.html", &o.out, TakeText, kRequired},
        {"--archive", "FILE", &o.archive, TakeText},
        {"--text", "FILE", &o.text, TakeText},
        {"--farewell", "FILE", &o.farewell, TakeText},
        {"--source-text", "FILE", &o.sourceText, TakeText, kNewLine},
        {"--title", "TEXT", &o.title, TakeText},
        {"--lang", "CODE", &o.language, TakeLanguage},
        {"--web", "DIR", &o.web, TakeText},
        {"--show", "", &o.show, TakeFlag, kNewLine},
        {"--intro", "SECONDS", &o.intro, TakeSeconds, 0, "--show"},
        {"--step", "SECONDS", &o.step, TakeSeconds, 0, "--show"},
    };
    return t;
}

// The refusal of an archive or text with problems ends with status 1, as a failure of the work,
// and not with the status of a wrong command line.
const char kPageHelp[] =
    "    Writes the invitation as one HTML file that plays when opened from the disk, with\n"
    "    no server: the web page of DIR (the installed one in share/qv7inv/web, or in the\n"
    "    build tree build/web, made by scripts/web.sh build) with its\n"
    "    program, the archive, the info text (qv7_inf.dat) and the farewell in it, gzipped;\n"
    "    each is DIR's own unless given. Below the picture the page shows the organiser's\n"
    "    own UTF-8 text given by --source-text (else the info text), its web and mail\n"
    "    addresses as links, and it is titled TEXT (else the text's first line with\n"
    "    letters); where JavaScript is off, the page shows the text. It is in the language\n"
    "    CODE (en, pl, pt-BR), else the one the text's letters tell, else English. An\n"
    "    archive or info text that check finds problems in is refused.\n"
    "    --show makes it open as a show for a big screen, as the page's ?show does: a button\n"
    "    starts it fullscreen, and it runs by itself for ever (--intro and --step as qv7inv's).\n";

#ifdef QV7_WINDOWS_COMMAND
// Unlike page, this needs the archive and the info text named. The table, its help, its entry in
// kCommands and the include of windows.h stand under the same condition and must stay so, or a
// build without the command would not compile.
Table WindowsTable(qv7pack::WindowsOptions& o) {
    Table t;
    t.wording = WordingOf("windows");
    t.rows = {
        {"-o", "NAME.zip", &o.out, TakeText, kRequired},
        {"--archive", "FILE", &o.archive, TakeText, kRequired},
        {"--text", "FILE", &o.text, TakeText, kRequired},
        {"--farewell", "FILE", &o.farewell, TakeText},
        {"--title", "TEXT", &o.title, TakeText, kNewLine},
        {"--source-text", "FILE", &o.sourceText, TakeText},
        {"--windows", "DIR", &o.windows, TakeText},
    };
    return t;
}

const char kWindowsHelp[] =
    "    Writes the invitation as a zip to hand out for Windows: a folder qv7inv with\n"
    "    qv7inv.exe (the installed one in share/qv7inv/windows, or in the build tree\n"
    "    build/windows/parts, made by scripts/windows.sh build; --windows DIR names another),\n"
    "    the archive, the info text and the farewell, a README.txt that starts with the\n"
    "    party's title TEXT and its text (the organiser's UTF-8 text given by --source-text,\n"
    "    else the info text) before what qv7inv.exe does, and the licences. The window of\n"
    "    qv7inv.exe is titled TEXT (qv7_ttl.txt beside the data). An archive or info text\n"
    "    that check finds problems in is refused.\n";
#endif

// Reads `args` through `table`: the message of a wrong command line, or empty.
std::string Read(const Table& table, const std::vector<std::string>& args) {
    // Only the message is handed on: the values have gone through the rows' pointers into the
    // caller's options by then. Those options are to be used only when the message is empty.
    return command_line::Parse(table, args).error;
}

// One command as main, Usage() and Help() see it. synopsis and run are plain function pointers, so
// the lambdas in kCommands can capture nothing, and each run makes its own options. The status
// that run returns counts only while `wrong` is empty.
struct Command {
    const char* name;
    const char* help;  // what the help says of it below its synopsis
    // Its synopsis, lines after the first indented by the given spaces.
    std::string (*synopsis)(size_t indent);
    // Runs it with its arguments: its status, or the message of a wrong command line.
    int (*run)(const std::vector<std::string>& args, std::string& wrong);
};

// The synopsis of the table that `table` makes for options of its own.
template <typename Line>
std::string SynopsisOf(Table (*table)(Line&), size_t indent) {
    // Made only to give the rows something to point at; nothing is parsed into it. It ends with
    // this call, so the finished text is returned and never the table, whose pointers would
    // dangle. Line is deduced from the table function: BuildTable makes it qv7pack::BuildOptions.
    Line line;
    return command_line::Synopsis(table(line), indent);
}

// The order here is the order in the usage and the help. main takes the first entry with a
// matching name, so names must differ. A new command needs its table, its help and an entry here;
// nothing else lists the commands.
const Command kCommands[] = {
    {"build", kBuildHelp, [](size_t indent) { return SynopsisOf(BuildTable, indent); },
     [](const std::vector<std::string>& args, std::string& wrong) {
         qv7pack::BuildOptions options;
         // The table is a temporary that lasts to the end of the parse, while `options` outlives
         // it and keeps the values. Assigning to `wrong` inside the condition hands the message to
         // main in the same step. The other entries follow this pattern.
         if (!(wrong = Read(BuildTable(options), args)).empty()) return kBadCommandLine;
         // Returns nothing: a failure leaves as an exception that main catches, so the 0 below is
         // reached only when the archive was built.
         qv7pack::Build(options);
         return 0;
     }},
    {"text", kTextHelp, [](size_t indent) { return SynopsisOf(TextTable, indent); },
     [](const std::vector<std::string>& args, std::string& wrong) {
         qv7pack::TextOptions options;
         if (!(wrong = Read(TextTable(options), args)).empty()) return kBadCommandLine;
         qv7pack::ConvertText(options);
         return 0;
     }},
    {"check", kCheckHelp, [](size_t indent) { return SynopsisOf(CheckTable, indent); },
     [](const std::vector<std::string>& args, std::string& wrong) {
         CheckLine line;
         if (!(wrong = Read(CheckTable(line), args)).empty()) return kBadCommandLine;
         // Problems found are no exception and leave `wrong` empty, so main returns status 1
         // without a message of its own; Check has printed the findings.
         return qv7pack::Check(line.archive, line.infoText, line.megabytes) ? 0 : kFailed;
     }},
    {"unpack", kUnpackHelp, [](size_t indent) { return SynopsisOf(UnpackTable, indent); },
     [](const std::vector<std::string>& args, std::string& wrong) {
         UnpackLine line;
         if (!(wrong = Read(UnpackTable(line), args)).empty()) return kBadCommandLine;
         qv7pack::Unpack(line.archive, line.folder);
         return 0;
     }},
    {"page", kPageHelp, [](size_t indent) { return SynopsisOf(PageTable, indent); },
     [](const std::vector<std::string>& args, std::string& wrong) {
         qv7pack::PageOptions options;
         if (!(wrong = Read(PageTable(options), args)).empty()) return kBadCommandLine;
         // PageTable has no row for the memory, so this cannot overwrite a value the user gave.
         options.memoryMegabytes = pc::kDefaultExtendedMegabytes;  // the page's PC, unless ?memory=
         qv7pack::MakePage(options);
         return 0;
     }},
#ifdef QV7_WINDOWS_COMMAND
    {"windows", kWindowsHelp, [](size_t indent) { return SynopsisOf(WindowsTable, indent); },
     [](const std::vector<std::string>& args, std::string& wrong) {
         qv7pack::WindowsOptions options;
         if (!(wrong = Read(WindowsTable(options), args)).empty()) return kBadCommandLine;
         options.memoryMegabytes = pc::kDefaultExtendedMegabytes;  // the exe's PC, unless --memory
         qv7pack::MakeWindowsZip(options);
         return 0;
     }},
#endif
};

// Each command's synopsis after "qv7pack ", the first line after `first`, the others after as
// many spaces.
std::string Usage() {
    // Its length is also the margin of the lines below it, so the commands line up under the first
    // one.
    const std::string first = "usage: ";
    std::string usage;
    for (const Command& c : kCommands) {
        // The lead's length is the indent for the synopsis's later lines. For build it is "usage:
        // qv7pack build ", 7 + 8 + 6 = 21 characters; for text the first 7 are spaces and the lead
        // has 7 + 8 + 5 = 20. An empty `usage` marks the first command.
        const std::string lead =
            (usage.empty() ? first : std::string(first.size(), ' ')) + "qv7pack " + c.name + " ";
        usage += lead + c.synopsis(lead.size()) + "\n";
    }
    return usage + std::string(first.size(), ' ') + "qv7pack --help | --version\n";
}

// Here the lead has no "usage: " before it, so build's later synopsis lines are indented by 14,
// not 21. Each help text ends its own last line, and the "\n" added after it makes the empty line
// between commands.
std::string Help() {
    std::string help = kIntro;
    for (const Command& c : kCommands) {
        const std::string lead = std::string("qv7pack ") + c.name + " ";
        help += lead + c.synopsis(lead.size()) + "\n" + c.help + "\n";
    }
    return help + kEnd;
}

int BadCommandLine(const std::string& message) {
    // The message may quote what the user typed, so it goes through PrintLine; the usage is the
    // program's own text and is written as it is.
    qv7pack::PrintLine(stderr, "qv7pack: " + message);
    std::fputs(Usage().c_str(), stderr);
    return kBadCommandLine;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool help = false, version = false;
    for (const std::string& a : args) {
        // Looked for among all the arguments before a command is chosen, so `qv7pack build --help`
        // prints the whole help and builds nothing.
        help = help || a == "--help" || a == "-h";
        version = version || a == "--version";
    }
    if (help && version) return BadCommandLine("either --help or --version, not both");
    if (help) {
        // Help that was asked for goes to standard output with status 0; the usage after a mistake
        // goes to standard error with status 2.
        std::fputs(Help().c_str(), stdout);
        return 0;
    }
    if (version) {
        version::Print("qv7pack");
        return 0;
    }
    // Must come before args[0] is read, which needs at least one argument.
    if (args.empty()) return BadCommandLine("a command is needed");
    // A copy, not a reference: the erase below moves the next argument into args[0], and the name
    // is still needed for the search and for the last message.
    const std::string command = args[0];
    args.erase(args.begin());
    for (const Command& c : kCommands) {
        if (command != c.name) continue;
        try {
            std::string wrong;
            const int status = c.run(args, wrong);
            // A message takes precedence over the status. It is printed here, together with the
            // usage, so that the entries in kCommands need not print anything themselves.
            return wrong.empty() ? status : BadCommandLine(wrong);
        } catch (const qv7pack::OutputIsInput& refusal) {
            // This handler and the next must stay ahead of the one for std::exception: the first
            // that matches is taken, and the general one would answer with status 1. The usage is
            // left out, as the options themselves were well formed.
            qv7pack::PrintLine(stderr, std::string("qv7pack: ") + refusal.what());
            return kBadCommandLine;
        } catch (const qv7pack::EncodingInDoubt& refusal) {
            // Standard output may still hold buffered lines. Flushing it first keeps them ahead of
            // the message when both streams go to the same terminal or file.
            std::fflush(stdout);
            qv7pack::PrintLine(stderr, std::string("qv7pack: ") + refusal.what());
            return kBadCommandLine;
        } catch (const std::exception& e) {  // a qv7pack::Failure, or the library's own
            std::fflush(stdout);
            qv7pack::PrintLine(stderr, std::string("qv7pack: ") + e.what());
            // Whatever goes wrong in the work itself ends here, without the usage, which would not
            // help against a damaged picture or a full disk.
            return kFailed;
        }
    }
    // Reached only when no entry matched, since a matching one returns from inside the loop. Names
    // are compared whole and by case, so "Build" ends here, as does "windows" in a build without
    // that command.
    return BadCommandLine("unknown command " + command);
}
