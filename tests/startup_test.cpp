// End-to-end runs of the start-up, the display mode search and the early exits, through the
// headless binary and the machine's log.
#include <gtest/gtest.h>

#include <sstream>

#include "dumps.h"
#include "support.h"

using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// Compared byte for byte with the captured standard output, so each line ends in \n\r, in that
// order, and the bell byte comes before the third line's spaces.
const std::string kDisplayFailure =
    "ERROR : InitScreen failed!\n\r"
    "        Have you remembered UNIVBE?\n\r"
    "\a        ...Using VESA_640x480x256\n\r";

// Splits at \n and drops it; a last line without one is still returned.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Needs a run that was given "--log log.txt" in this folder; ReadFile throws when the file is not
// there, which fails the test.
std::string LogOf(const TempDir& dir) {
    const auto bytes = testsupport::ReadFile(dir / "log.txt");
    return std::string(bytes.begin(), bytes.end());
}

// The 50-byte real-mode call structures of the 0300h calls, in order, as bytes.
std::vector<std::vector<uint8_t>> CallStructures(const std::string& log) {
    std::vector<std::vector<uint8_t>> result;
    for (size_t at = log.find("rmcs="); at != std::string::npos; at = log.find("rmcs=", at + 1)) {
        // A hundred hex digits are the 50 bytes, two digits to a byte: "4F" becomes 4Fh.
        const std::string hex = log.substr(at + 5, 100);
        std::vector<uint8_t> bytes;
        for (size_t k = 0; k < hex.size(); k += 2)
            bytes.push_back(uint8_t(std::stoi(hex.substr(k, 2), nullptr, 16)));
        result.push_back(bytes);
    }
    return result;
}

// The value of register `name` in the out part of an interrupt's log line.
uint32_t OutRegister(const std::string& line, const std::string& name) {
    // The in part names the same registers, so the search starts at " out: "; otherwise "eax="
    // would find the value passed in.
    const size_t out = line.find(" out: ");
    const size_t at = line.find(name + "=", out);
    // The log writes a register as eight hex digits: "eax=00000100" gives 100h.
    return uint32_t(std::stoul(line.substr(at + name.size() + 1, 8), nullptr, 16));
}

// Little-endian: the bytes 01 4F 00 00 give 4F01h. The top byte is made unsigned before its shift,
// since as an int it could reach the sign bit. The caller sees to it that at + 3 lies within `b`.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// The modes that 4F01h was asked about, in order.
std::vector<uint32_t> QueriedModes(const std::string& log) {
    std::vector<uint32_t> modes;
    for (const auto& s : CallStructures(log)) {
        // EAX lies at 1Ch of the structure and ECX, here the mode asked about, at 18h. Other
        // calls, such as the 4F00h controller query, are passed over.
        if (Get32(s, 0x1C) == 0x4F01) modes.push_back(Get32(s, 0x18));
    }
    return modes;
}

// With a whole archive in place, a run that stops early does so for the reason its test sets up
// and not for want of data.
void WriteSampleArchive(const TempDir& dir) {
    testsupport::WriteFile(dir / "qv7_inv.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
}

}  // namespace

TEST(Startup, WithoutArchiveSwitchesModeAndBackSilently) {
    TempDir dir;
    const RunResult r = testsupport::RunHeadless(dir, {"--log", "log.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    const std::string log = LogOf(dir);
    EXPECT_NE(log.find("mode: 4101h set"), std::string::npos);
    EXPECT_NE(log.find("mode: 0003h set"), std::string::npos);
    // Both searches give the first occurrence, so a text mode set ahead of the graphics mode would
    // fail here.
    EXPECT_LT(log.find("mode: 4101h set"), log.find("mode: 0003h set"));
}

// DOS file names: the data files are found whatever the case of their names' letters, and a
// folder named like the archive is no archive.
TEST(Startup, DataFilesAreFoundWhateverTheCaseOfTheirNames) {
    struct Case {
        const char* archive;
        const char* info;
    };
    const Case cases[] = {{"qv7_inv.dat", "qv7_inf.dat"},
                          {"QV7_INV.DAT", "QV7_INF.DAT"},
                          {"Qv7_Inv.Dat", "qV7_iNF.dAT"}};
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Line " + std::to_string(i) + "\r\n";
    // Filled by the first spelling's run; the later spellings must give the same dump.
    std::vector<uint8_t> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        TempDir dir;
        testsupport::WriteFile(dir / c.archive,
                               testsupport::BuildArchive(testsupport::SampleArchive()));
        testsupport::WriteFile(dir / c.info, text);
        // Retrace 150 falls between the Down at 100 and the Esc at 200, so the dump catches the
        // viewer after the key and before the exit.
        const RunResult r = testsupport::RunHeadless(
            dir, {"--keys", "60:Space,100:Down,200:Esc", "--dump", "150:viewer.dump"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, testsupport::kCredits);
        const std::vector<uint8_t> viewer = testsupport::ReadFile(dir / "viewer.dump");
        if (expected.empty()) expected = viewer;
        EXPECT_EQ(viewer, expected) << "the viewer shows the same text";
    }
}

// The result must be the same as in an empty folder: status 0 and nothing on either output. Both
// spellings are tried, as an exact match and a match that ignores case could treat a folder
// differently.
TEST(Startup, AFolderNamedLikeTheArchiveIsNoArchive) {
    for (const char* name : {"qv7_inv.dat", "QV7_INV.DAT"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        std::filesystem::create_directory(dir / name);
        const RunResult r = testsupport::RunHeadless(dir, {});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST(Startup, WithoutUsableModePrintsThreeLinesAndOpensNothing) {
    for (const char* kind : {"none", "nolfb", "no640", "nomap", "modes="}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        WriteSampleArchive(dir);
        // Runs under strace to see which files are opened. The trace and the log have relative
        // names, so they land in the temporary folder, and strace passes on the exit status of the
        // program it runs.
        const RunResult r = testsupport::Run(
            {"/usr/bin/strace", "-f", "-qq", "-e", "trace=open,openat", "-o", "trace.txt",
             testsupport::HeadlessPath(), "--vbe", kind, "--log", "log.txt"},
            dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, kDisplayFailure);
        const std::string log = LogOf(dir);
        EXPECT_EQ(log.find("mode:"), std::string::npos) << "a mode was set";
        const auto trace = testsupport::ReadFile(dir / "trace.txt");
        // Failed opens are traced too, so a missing name means that the program did not even try
        // to open the archive, although it is there.
        EXPECT_EQ(std::string(trace.begin(), trace.end()).find("qv7_inv.dat"), std::string::npos);
    }
}

// Each case runs twice: once with the log mixed into standard output, to see the order of releases
// and message, and once without it, to see that the message is all the program prints.
TEST(Startup, HeapExitsRestoreTextModeBeforeTheirMessage) {
    struct Case {
        const char* refuse;
        int status;
        std::string message;
        std::vector<std::string> releasesBeforeMessage;  // log lines, in order
    };
    // With 2 refused, only the 4106-byte block is expected to be freed; with 3 refused, the
    // 307300-byte block must go as well, and before text mode returns.
    const Case cases[] = {
        {"2",
         3,
         "ERROR : Not enough memory (1)...\n\r",
         {"mode: 0003h set", "heap: block of 4106 bytes freed"}},
        {"3",
         6,
         "ERROR : Not enough memory (4)...\n\r",
         {"heap: block of 307300 bytes freed", "mode: 0003h set",
          "heap: block of 4106 bytes freed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        TempDir dir;
        WriteSampleArchive(dir);
        // The log goes to standard output too, so the order of releases and message shows.
        const RunResult r =
            testsupport::RunHeadless(dir, {"--refuse-alloc", c.refuse, "--log", "/dev/stdout"});
        EXPECT_EQ(r.status, c.status);
        // Each search starts where the one before matched, so a line that is logged out of order
        // is not found.
        size_t at = 0;
        for (const std::string& line : c.releasesBeforeMessage) {
            const size_t found = r.out.find(line, at);
            // Stops the test here, since a search from npos would make the later checks
            // meaningless.
            ASSERT_NE(found, std::string::npos) << line;
            at = found;
        }
        // Searching from the last release shows that the message comes after all of them.
        EXPECT_NE(r.out.find(c.message, at), std::string::npos);
        const RunResult plain = testsupport::RunHeadless(dir, {"--refuse-alloc", c.refuse});
        EXPECT_EQ(plain.out, c.message);
        EXPECT_EQ(plain.status, c.status);
    }
}

TEST(Startup, FirstMatchingModeWinsAndIsSentWithLinearBit) {
    struct Case {
        const char* modes;
        std::vector<uint32_t> queried;
        // Mode number with bit 14 (4000h) set, as the log prints EBX: 105h becomes 4105h.
        const char* sent;
    };
    const Case cases[] = {
        // The first match ends the search: later entries are never queried.
        {"modes=100:640x400x8,105:640x480x8,101:640x480x8", {0x100, 0x105}, "ebx=00004105"},
        // No PhysBasePtr, wrong depth, planes, width or height: passed over.
        {"modes=101:640x480x8:nolfb,102:640x480x16,103:640x480x8:planes=4,104:320x480x8,"
         "106:640x200x8,107:640x480x8:noinfo,108:640x480x8",
         {0x101, 0x102, 0x103, 0x104, 0x106, 0x107, 0x108},
         "ebx=00004108"},
        // An entry with bit 14 already set is sent unchanged.
        {"modes=4111:640x480x8", {0x4111}, "ebx=00004111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes);
        TempDir dir;
        const RunResult r = testsupport::RunHeadless(dir, {"--vbe", c.modes, "--log", "log.txt"});
        // The folder has no archive, so a run that finds its mode ends at once with status 0.
        EXPECT_EQ(r.status, 0);
        const std::string log = LogOf(dir);
        // Compares the whole list, so a query too many, one too few or a changed order fails.
        EXPECT_EQ(QueriedModes(log), c.queried);
        EXPECT_NE(log.find(std::string("int 10h ax=4F02h in: eax=00004F02 ") + c.sent),
                  std::string::npos);
    }
}

TEST(Startup, EmptyModeListEndsSearchWithoutQueries) {
    TempDir dir;
    const RunResult r = testsupport::RunHeadless(dir, {"--vbe", "modes=", "--log", "log.txt"});
    // An empty list ends like a list without a usable mode, with status 1.
    EXPECT_EQ(r.status, 1);
    const std::string log = LogOf(dir);
    EXPECT_TRUE(QueriedModes(log).empty());
    EXPECT_EQ(log.find("ax=0800h"), std::string::npos) << "nothing may be mapped";
}

TEST(Startup, ProtocolOfTheModeSearch) {
    TempDir dir;
    const RunResult r = testsupport::RunHeadless(dir, {"--log", "log.txt"});
    ASSERT_EQ(r.status, 0);
    const std::string log = LogOf(dir);
    std::vector<std::string> ints;
    for (const std::string& line : Lines(log)) {
        // Searching backwards from position 0 can match only at the start, so this keeps the lines
        // that begin with "int ". The indexes into `ints` below count on interrupts alone.
        if (line.rfind("int ", 0) == 0) ints.push_back(line);
    }
    // 512 bytes are 33 paragraphs, 33,024 bytes 2,065.
    ASSERT_GE(ints.size(), 8u);
    // Each block is one 16-byte paragraph larger than its data: 512 / 16 + 1 = 33 = 21h, and
    // 33,024 / 16 + 1 = 2,065 = 811h.
    EXPECT_NE(ints[0].find("int 31h ax=0100h in: eax=00000100 ebx=00000021"), std::string::npos);
    EXPECT_NE(ints[2].find("int 31h ax=0100h in: eax=00000100 ebx=00000811"), std::string::npos);
    // DPMI call 0100h returns the block's real-mode segment in AX and its selector in DX; the mask
    // leaves AX.
    const uint32_t controllerSegment = OutRegister(ints[0], "eax") & 0xFFFF;
    // Eight hex digits and the closing zero, in the log's own register format, so that the calls
    // that free the blocks can be searched for below.
    char controllerSelector[9], modeSelector[9];
    std::snprintf(controllerSelector, sizeof controllerSelector, "%08X",
                  OutRegister(ints[0], "edx"));
    std::snprintf(modeSelector, sizeof modeSelector, "%08X", OutRegister(ints[2], "edx"));

    // The structures: cleared, EAX, ECX (the mode) and ES (the buffer's paragraph) set.
    const auto structures = CallStructures(log);
    ASSERT_GE(structures.size(), 3u);
    std::vector<uint8_t> expected(50, 0);
    expected[0x1C] = 0x00, expected[0x1D] = 0x4F;
    const uint32_t controllerParagraph = controllerSegment + 1;  // the area after the header
    // One paragraph up is 16 bytes up. ES is a 16-bit field at 22h, low byte first.
    expected[0x22] = uint8_t(controllerParagraph),
    expected[0x23] = uint8_t(controllerParagraph >> 8);
    // All 50 bytes are compared, so a field left uncleared fails too.
    EXPECT_EQ(structures[0], expected);
    EXPECT_EQ(Get32(structures[1], 0x1C), 0x4F01u);
    EXPECT_EQ(Get32(structures[1], 0x18), 0x100u);
    // A segment that is a multiple of 256 paragraphs starts at a multiple of 256 * 16 = 4,096
    // bytes.
    EXPECT_EQ((structures[1][0x22] | structures[1][0x23] << 8) % 256, 0) << "4 KB aligned buffer";
    for (size_t i = 0; i < 50; ++i) {
        // The low words of ECX and EAX, and ES; every other byte must be zero.
        const bool set = i == 0x18 || i == 0x19 || i == 0x1C || i == 0x1D || i == 0x22 || i == 0x23;
        if (!set) {
            EXPECT_EQ(structures[1][i], 0) << "byte " << i;
        }
    }
    // For call 0300h, BL is the interrupt to simulate, 10h, and CX the number of stack words to
    // copy, none.
    EXPECT_NE(ints[1].find("ebx=00000010 ecx=00000000"), std::string::npos);
    EXPECT_NE(ints[1].find("es=0168 ds=0168"), std::string::npos);

    // The mapping: C0000000h, 4 MB; then both blocks freed, the mode block first; then the mode.
    const size_t map = log.find(
        "int 31h ax=0800h in: eax=00000800 ebx=0000C000 ecx=00000000 edx=00000000 esi=00000040 "
        "edi=00000000");
    // Call 0101h takes the selector in DX, which tells the two calls that free a block apart.
    const size_t freeMode =
        log.find("int 31h ax=0101h in: eax=00000101 ebx=00000000 ecx=00000000 edx=" +
                 std::string(modeSelector));
    const size_t freeController =
        log.find("int 31h ax=0101h in: eax=00000101 ebx=00000000 ecx=00000000 edx=" +
                 std::string(controllerSelector));
    const size_t set = log.find("int 10h ax=4F02h in: eax=00004F02 ebx=00004101");
    // npos is the largest size_t, so a missing line would pass as a late one in the comparisons
    // below; each must be found first.
    ASSERT_NE(map, std::string::npos);
    ASSERT_NE(freeMode, std::string::npos);
    ASSERT_NE(freeController, std::string::npos);
    ASSERT_NE(set, std::string::npos);
    EXPECT_LT(map, freeMode);
    EXPECT_LT(freeMode, freeController);
    EXPECT_LT(freeController, set);
    // Text mode comes back through VBE, then the mapping is released.
    EXPECT_LT(log.find("ebx=00000003"),
              log.find("int 31h ax=0801h in: eax=00000801 ebx=0000E000 ecx=00000000"));
}

TEST(Startup, ArgumentsChangeNothing) {
    TempDir dir;
    WriteSampleArchive(dir);
    const RunResult plain =
        testsupport::RunHeadless(dir, {"--log", "a.txt", "--max-retraces", "300"});
    // What follows "--" is meant for the program. The "--vbe none" at the end shows it: read as a
    // host option, it would make the start-up fail with status 1.
    std::vector<std::string> args = {"--log", "b.txt", "--max-retraces", "300", "--"};
    for (int i = 0; i < 200; ++i) args.push_back("arg" + std::to_string(i));
    args.push_back("--vbe");
    args.push_back("none");
    const RunResult many = testsupport::RunHeadless(dir, args);
    EXPECT_EQ(plain.status, many.status);
    EXPECT_EQ(plain.out, many.out);
    // The logs must agree byte for byte, so an argument may not change even one logged call. Both
    // runs have the same retrace limit, as no key is typed to end them.
    EXPECT_EQ(testsupport::ReadFile(dir / "a.txt"), testsupport::ReadFile(dir / "b.txt"));
}

TEST(Startup, BadHostOptionsAreRefusedClearly) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The numbers lie just outside their ranges, 0 and 4096 for 1 to 4095, 0 and 65 for 1 to 64;
    // "64MB" shows that a valid number with text after it is refused as well.
    const Case cases[] = {
        {{"--keys", "5:Banana"}, "qv7inv-headless: --keys: unknown key 'Banana'\n"},
        {{"--memory", "0"}, "qv7inv-headless: --memory wants megabytes from 1 to 4095, not '0'\n"},
        {{"--memory", "4096"},
         "qv7inv-headless: --memory wants megabytes from 1 to 4095, not '4096'\n"},
        {{"--memory", "64MB"},
         "qv7inv-headless: --memory wants megabytes from 1 to 4095, not '64MB'\n"},
        {{"--record-threads", "0"},
         "qv7inv-headless: --record-threads wants a number from 1 to 64, not '0'\n"},
        {{"--record-threads", "65"},
         "qv7inv-headless: --record-threads wants a number from 1 to 64, not '65'\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult r = testsupport::RunHeadless(dir, c.args);
        // 64 stands apart from the statuses 1, 3 and 6 that the tests above expect from the
        // start-up itself.
        EXPECT_EQ(r.status, 64) << c.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}
