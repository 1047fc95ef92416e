// The hosts' command lines as a person meets them: the shared values (the PC's memory, lists),
// and real runs of qv7inv-headless and qv7inv whose options are refused before anything runs,
// with their exact messages and statuses; the headless host's outputs are distinct files.
#include "hosts/options/host_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "shared/command_line/values.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempDir;

// Each value goes through ParseMemoryOption, and both halves of the result are checked. Since 0 is
// outside the accepted range, a megabytes of 0 can stand for a refusal.
TEST(HostOptions, MemoryInMegabytesFromOneTo4095) {
    // Both bounds are tried from each side: 1 and 4095 pass, 0 and 4096 do not. Signs, a leading
    // space and a unit are refused, yet leading zeros are allowed and read as decimal: "0064"
    // gives 64, where octal would give 52. The twenty nines exceed even 64 bits, so a parser that
    // wrapped around could come out with a number in range.
    const struct {
        const char* value;
        uint32_t megabytes;  // 0: refused
    } cases[] = {{"1", 1},    {"64", 64}, {"4095", 4095}, {"0", 0},
                 {"4096", 0}, {"", 0},    {"64MB", 0},    {"+64", 0},
                 {" 64", 0},  {"-1", 0},  {"0064", 64},   {"99999999999999999999", 0}};
    for (const auto& c : cases) {
        const options::MemoryOption m = options::ParseMemoryOption(c.value);
        EXPECT_EQ(m.megabytes, c.megabytes) << c.value;
        // An accepted value must leave the error empty. A refused one is quoted back exactly as
        // typed, so the empty string shows as '' and " 64" keeps its space.
        EXPECT_EQ(m.error, c.megabytes ? ""
                                       : "--memory wants megabytes from 1 to 4095, not '" +
                                             std::string(c.value) + "'")
            << c.value;
    }
}

TEST(HostOptions, SplitKeepsEmptyParts) {
    // N separators make N + 1 parts: three commas here give four, the last one empty because the
    // text ends in a comma.
    EXPECT_EQ(command_line::Split("1,,2,", ','), (std::vector<std::string>{"1", "", "2", ""}));
    // With no separator there is still one part, so empty text gives a list of one empty string
    // and not an empty list.
    EXPECT_EQ(command_line::Split("", ','), (std::vector<std::string>{""}));
}

// The files in `dir`, by name.
std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    // Only the folder's direct entries are listed, and a link appears under its own name, not its
    // target's.
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to compare equal to a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// A wrong line is refused with one line naming the option, status 64, and nothing written;
// two outputs that are one file, by name or through a link, are refused naming both.
TEST(HostOptions, TheHeadlessHostRefusesALineBeforeItRuns) {
    // In the pairs of different options the one given second is named first, and --shot is named
    // by its file without the retrace number. Files such as l.txt do not exist yet, so sameness
    // has to be found for paths still to be created as well as for existing links.
    const struct {
        std::vector<std::string> args;
        std::string err;  // after "qv7inv-headless: "
    } cases[] = {
        {{"--fast"}, "unknown option --fast (--help lists them)"},
        {{"--fast", "1"}, "unknown option --fast (--help lists them)"},
        {{"run"}, "unknown option run (--help lists them)"},
        {{"--max-retraces"}, "option --max-retraces wants a value (--help lists them)"},
        {{"--log", "a.txt", "--log", "b.txt"}, "--log given twice (--help lists them)"},
        {{"--heap", "x"}, "--heap wants a number, not 'x'"},
        {{"--shot", "10"}, "--shot wants N:FILE, not '10'"},
        {{"--vbe", "nolfb", "--vbe", "vesa"}, "--vbe: unknown kind 'vesa'"},
        {{"--log", "l.txt", "--shot", "10:l.txt"},
         "--shot l.txt and --log l.txt are one file; nothing was written"},
        {{"--log", "l.txt", "--last-dump", "./sub/../l.txt"},
         "--last-dump ./sub/../l.txt and --log l.txt are one file; nothing was written"},
        {{"--dump", "1:d", "--dump", "2:d"},
         "--dump d and --dump d are one file; nothing was written"},
        {{"--record", "a.gif", "--record", "a.gif"},
         "--record a.gif and --record a.gif are one file; nothing was written"},
        {{"--log", "hard.txt", "--last-shot", "kept.txt"},
         "--last-shot kept.txt and --log hard.txt are one file; nothing was written"},
        {{"--record", "link.gif", "--last-shot", "kept.txt"},
         "--last-shot kept.txt and --record link.gif are one file; nothing was written"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps anything one run leaves behind from changing the next
        // one's listing.
        TempDir dir;
        // The case with ./sub/../l.txt needs this folder, since the system resolves sub/.. only
        // when sub exists.
        fs::create_directory(dir / "sub");
        testsupport::WriteFile(dir / "kept.txt", std::string("kept"));
        // A hard link can only be made to an existing file, so kept.txt is written first. The
        // symbolic link's target is relative to the folder holding the link, so it also reaches
        // kept.txt.
        fs::create_hard_link(dir / "kept.txt", dir / "hard.txt");
        fs::create_symlink("kept.txt", dir / "link.gif");
        const RunResult r = testsupport::RunHeadless(dir, c.args);
        // 64 is the conventional exit status for a command line used wrongly (EX_USAGE).
        EXPECT_EQ(r.status, 64) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, "qv7inv-headless: " + c.err + "\n");
        // These are just the entries made above; an output begun too early, such as l.txt, d or
        // a.gif, would show as one more name.
        EXPECT_EQ(FilesIn(dir.path()),
                  (std::vector<std::string>{"hard.txt", "kept.txt", "link.gif", "sub"}))
            << c.err;
        // The listing cannot reveal a file emptied in place through one of its links, so the four
        // bytes of "kept" are counted too.
        EXPECT_EQ(testsupport::ReadFile(dir / "kept.txt").size(), 4u) << c.err;
    }
}

// The help lists every option from the table, in the words it always had.
TEST(HostOptions, TheHeadlessHelpListsItsTable) {
    // Both runs share this folder, so the single check after the loop covers them together.
    TempDir dir;
    for (const char* help : {"--help", "-h"}) {
        // Help is asked for between a valid --log and an unknown option. It must win over both:
        // --fast draws no complaint and never.txt is not created.
        const RunResult r = testsupport::RunHeadless(dir, {"--log", "never.txt", help, "--fast"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // The whole text is compared, so any change to an option's wording has to be made here
        // too. Adjacent literals are joined, and a printed line ends only at \n: "PgUp, " and
        // "PgDn,\n" are one line of output.
        EXPECT_EQ(
            r.out,
            "Usage: qv7inv-headless [OPTIONS] [-- PROGRAM-ARGS]\n"
            "Runs the intro on the emulated PC with a virtual clock, in the current folder.\n"
            "  --keys N:KEY,...      type KEY at the start of retrace N (Esc, Up, Down, PgUp, "
            "PgDn,\n"
            "                        Home, End, Enter, Space, F1-F12, a letter or digit, or "
            "0xNN)\n"
            "  --dump N:FILE         at retrace N write the 307,200 visible bytes and the 768 "
            "DAC bytes\n"
            "  --last-dump FILE      the same for the last picture shown before text mode "
            "returned\n"
            "  --shot N:FILE.png     at retrace N write the picture as PNG\n"
            "  --last-shot FILE.png  the last picture shown before text mode returned, as PNG\n"
            "  --record FILE.gif     the whole run as an animated GIF, one frame per change\n"
            "  --record FILE.mp4     the whole run as a video, H.264 in MP4 (or VP9 for "
            "FILE.webm):\n"
            "                        one frame per retrace at 60000/1001 a second, scaled 2x "
            "(1280x960);\n"
            "                        --record may be given several times\n"
            "  --record-threads N    threads of each video encoder (1 to 64; 2 for MP4, 1 for "
            "WebM)\n"
            "  --vbe KIND            standard, none, nolfb, no640, nomap, or "
            "modes=HEX:WxHxBPP[:nolfb]\n"
            "                        [:noinfo][:planes=N],... (a mode list of your own; empty: "
            "none)\n"
            "  --refuse-alloc N      refuse the program's N-th heap request\n"
            "  --heap BYTES          the program may hold at most BYTES of heap at once\n"
            "  --memory MB           the PC's extended memory, where the heap lives (1 to 4095, "
            "64)\n"
            "  --max-retraces N      stop a run still going at retrace N with status 124 "
            "(200000)\n"
            "  --log FILE            write the machine's log\n"
            "  --version             print the version\n"
            "Retrace 0 is the moment the graphics mode is set. Every file is written beside its "
            "name\n"
            "and renamed into place once complete; one that cannot be written (a full disk) is "
            "told\n"
            "with the system's reason, nothing of it is left, and the run ends with status 73. "
            "No\n"
            "output may be one of the program's data files (in any case of its name, or through "
            "a\n"
            "link): that is refused before the run, status 64. Ctrl-C, SIGTERM or SIGHUP stop "
            "the run\n"
            "at the next retrace, complete the recordings and end by the signal; a second one "
            "ends\n"
            "at once and removes what is not complete.\n");
    }
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{});
}

// qv7inv reads its line before it looks for a display.
TEST(HostOptions, TheWindowRefusesALineBeforeItLooksForADisplay) {
    // This ending belongs to the refusals of a repeated or unknown option; the messages about a
    // value or a combination end without it.
    const std::string see = " (qv7inv --help says what it takes)\n";
    // An option left without its value is reported as having an empty one, '', unlike in the
    // headless host, which says that it wants a value. The expected texts here already hold the
    // program's name and the line end.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--memory", "8", "--memory", "16"}, "qv7inv: --memory given twice" + see},
        {{"--show", "--show"}, "qv7inv: --show given twice" + see},
        {{"folder", "-x"}, "qv7inv: no option -x" + see},
        {{"--memory"}, "qv7inv: --memory wants megabytes from 1 to 4095, not ''\n"},
        {{"--show", "--intro"}, "qv7inv: --intro wants seconds from 0 to 3600, not ''\n"},
        {{"--step", "2", "--intro", "3"},
         "qv7inv: --intro and --step time a show: they go with --show\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // The program itself comes first in the list, followed by the case's options.
        std::vector<std::string> argv = {QV7INV};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The variables that lead to an X11 or Wayland display are passed empty, so the outcome
        // does not hang on the desktop the tests run from, and a host that looked for a display
        // first would not reach the expected message.
        const RunResult r = testsupport::Run(argv, dir.path(),
                                             {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="});
        EXPECT_EQ(r.status, 64) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
