// The palette, retrace and keyboard wrappers on the machine.
#include "src/video/vga.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "machine_fixture.h"
#include "seam/platform.h"
#include "src/video/screen.h"
#include "support.h"

using testsupport::MachineTest;

namespace {

class VgaTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        screen = qv7::InitScreen(640, 480);
        ASSERT_NE(screen, nullptr);
    }
    uint8_t* screen = nullptr;
};

}  // namespace

TEST_F(VgaTest, RetraceWaitsOutOneInProgressAndPacesByFrames) {
    // The mode set starts retrace 0: the first wait waits it out and returns at retrace 1.
    ASSERT_EQ(host->now, machine->RetraceStartTime(0));
    qv7::WaitRetrace();
    EXPECT_EQ(host->now, machine->RetraceStartTime(1));
    EXPECT_EQ(machine->Retraces(), 1u);
    for (uint64_t n = 2; n < 6; ++n) {
        qv7::WaitRetrace();
        EXPECT_EQ(host->now, machine->RetraceStartTime(n));
    }
    // Halfway through a frame, the wait ends at the next retrace start.
    host->now += pc::kFrameTicks / 2;
    qv7::WaitRetrace();
    EXPECT_EQ(host->now, machine->RetraceStartTime(6));
    EXPECT_EQ(host->retraces.size(), 7u);  // 0 to 6, each announced once
}

TEST_F(VgaTest, StatusBitFollowsTheRetracePulse) {
    const struct {
        uint64_t offset;
        bool retrace;
    } cases[] = {{0, true},
                 {pc::kRetracePulseTicks - 1, true},
                 {pc::kRetracePulseTicks, false},
                 {pc::kFrameTicks - 1, false}};
    uint64_t frame = 3;
    for (const auto& c : cases) {
        // Each read in a frame of its own: the first read of an interval reports it as it is.
        const uint64_t at = machine->RetraceStartTime(frame++) + c.offset;
        machine->AdvanceTo(at);
        const uint16_t status = qv7::PortReadWord(qv7::kInputStatusPort);
        EXPECT_EQ((status & 0x08) != 0, c.retrace) << c.offset;
        EXPECT_EQ(host->now, at) << "a first read takes no time";
    }
}

TEST_F(VgaTest, SetPaletteWritesEveryRegisterWithItsIndex) {
    uint8_t pal[768];
    for (int i = 0; i < 768; ++i) pal[i] = uint8_t((i * 5) % 64);
    const auto before = machine->Ports();
    qv7::SetPalette(pal);
    const auto after = machine->Ports();
    EXPECT_EQ(after.dacIndexWrites - before.dacIndexWrites, 256u);
    EXPECT_EQ(after.dacDataWrites - before.dacDataWrites, 768u);
    EXPECT_EQ(0, std::memcmp(machine->Picture().dac, pal, 768));
    // Components go out as given: the DAC keeps their low 6 bits, nothing clamps them.
    qv7::SetColor(5, 0x41, 0x7F, 0xC0);
    EXPECT_EQ(machine->Picture().dac[15], 0x01);
    EXPECT_EQ(machine->Picture().dac[16], 0x3F);
    EXPECT_EQ(machine->Picture().dac[17], 0x00);
    qv7::SetColor(256 + 7, 1, 2, 3);  // the low 8 bits of the index
    EXPECT_EQ(machine->Picture().dac[21], 1);
}

TEST_F(VgaTest, ModeSetLoadsTheStandardPaletteAndClearsMemory) {
    const uint8_t* dac = machine->Picture().dac;
    const uint8_t expected[][4] = {{0, 0, 0, 0},     {1, 0, 0, 42},    {6, 42, 21, 0},
                                   {15, 63, 63, 63}, {31, 63, 63, 63}, {32, 0, 0, 63},
                                   {40, 63, 0, 0},   {248, 0, 0, 0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(int(e[0]));
        EXPECT_EQ(dac[e[0] * 3], e[1]);
        EXPECT_EQ(dac[e[0] * 3 + 1], e[2]);
        EXPECT_EQ(dac[e[0] * 3 + 2], e[3]);
    }
    screen[1000] = 7;
    screen[4 * 1024 * 1024 - 1] = 9;  // the whole 4 MB mapping is video memory
    qv7::SetVbeMode(0x4101);
    EXPECT_EQ(screen[1000], 0);
    EXPECT_EQ(screen[4 * 1024 * 1024 - 1], 0);
    screen[1000] = 7;
    qv7::SetVbeMode(0xC101);  // bit 15 keeps memory
    EXPECT_EQ(screen[1000], 7);
}

// A host that compares each picture with the one it shows learns which rows the program may
// have written since it last saw one: those it stored to and those a file was read into, for a
// while after (a program that rewrites them each frame costs no fault a frame), then none.
TEST_F(VgaTest, WatchedVideoMemoryTellsTheRowsWrittenSinceTheHostLooked) {
    const auto marked = [&] {
        std::vector<int> rows;
        const bool* watched = machine->WatchedPicture().rows;
        for (int y = 0; y < 480; ++y) {
            if (!watched || watched[y]) rows.push_back(y);
        }
        return rows;
    };
    const auto contains = [](const std::vector<int>& rows, int y) {
        return std::find(rows.begin(), rows.end(), y) != rows.end();
    };
    machine->WatchVideoWrites();
    EXPECT_EQ(marked().size(), 480u) << "before the first look, any row";
    machine->PictureSeen();
    EXPECT_TRUE(marked().empty());

    screen[300 * 640 + 5] = 7;
    EXPECT_EQ(screen[300 * 640 + 5], 7);
    std::vector<int> rows = marked();
    EXPECT_TRUE(contains(rows, 300));
    EXPECT_FALSE(contains(rows, 0));
    EXPECT_LE(rows.size(), 8u) << "one page of rows";
    machine->PictureSeen();
    EXPECT_TRUE(contains(marked(), 300)) << "written at the look before";
    for (int look = 0; look < pc::WriteWatch::kRearmEvery; ++look) machine->PictureSeen();
    EXPECT_TRUE(marked().empty());

    // Rewritten every frame for a long while, the row is marked at every look; left alone
    // after that, it is unmarked again within kRearmMost looks.
    for (int look = 0; look < 4 * pc::WriteWatch::kRearmMost; ++look) {
        screen[200 * 640 + 9] = uint8_t(look);
        ASSERT_TRUE(contains(marked(), 200)) << "look " << look;
        machine->PictureSeen();
    }
    int looks = 0;
    while (!marked().empty() && looks <= pc::WriteWatch::kRearmMost) {
        machine->PictureSeen();
        ++looks;
    }
    EXPECT_TRUE(marked().empty()) << "still marked after " << looks << " looks";

    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "ROW.DAT", std::string(640, '\x55'));
    const std::filesystem::path home = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    qv7::File* file = qv7::FileOpen("row.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(qv7::FileRead(file, screen, 640), 640u);
    qv7::FileClose(file);
    ASSERT_EQ(chdir(home.c_str()), 0);
    EXPECT_EQ(screen[0], 0x55);
    EXPECT_EQ(screen[639], 0x55);
    EXPECT_TRUE(contains(marked(), 0));
}

TEST_F(VgaTest, KeyboardReadsScanCodesAndWaitsForKeys) {
    EXPECT_EQ(qv7::KeyWaiting(), 0);
    machine->TypeKey({0x48, 0});  // Up and Down carry no character
    machine->TypeKey({0x50, 0});
    EXPECT_EQ(qv7::KeyWaiting(), -1);
    EXPECT_EQ(qv7::KeyWaiting(), -1) << "asking removes nothing";
    EXPECT_EQ(qv7::GetScanCode(), 0x48);
    EXPECT_EQ(qv7::GetScanCode(), 0x50);
    EXPECT_EQ(qv7::KeyWaiting(), 0);
    // An empty buffer: the read waits until the host types a key.
    host->pendingKeys = {{0x01, 0x1B}, {0x1E, 'a'}};
    EXPECT_EQ(qv7::GetScanCode(), 0x01);
    qv7::DiscardKey();
    EXPECT_TRUE(host->pendingKeys.empty());
    EXPECT_EQ(qv7::KeyWaiting(), 0);
}

TEST_F(VgaTest, BufferHoldsFifteenKeystrokes) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(machine->TypeKey({uint8_t(0x10 + i), 0}));
    EXPECT_FALSE(machine->TypeKey({0x30, 0}));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(qv7::GetScanCode(), 0x10 + i);
}

TEST_F(MachineTest, DosMemoryBlocksAndMappings) {
    const uint32_t a = qv7::DosAlloc(512);
    const uint32_t b = qv7::DosAlloc(33024);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_GE(b, a + 512);
    EXPECT_LT(b + 33024, 0xA0000u);
    EXPECT_EQ(qv7::DosAlloc(600 * 1024), 0u) << "more than conventional memory holds";
    qv7::DosFree(a);
    qv7::DosFree(b);
    EXPECT_EQ(qv7::DosAlloc(512), a) << "freed blocks are used again";

    EXPECT_EQ(qv7::MapPhysical(0x12345678, 4096), 0u) << "nothing lives there";
    const uint32_t linear = qv7::MapPhysical(0xC0000000, 0x400000);
    ASSERT_NE(linear, 0u);
    qv7::LinearToPointer(linear, 0x400000)[0x3FFFFF] = 1;
    qv7::UnmapPhysical(linear);
    pc::MachineConfig failing;
    failing.mappingFails = true;
    Start(failing);
    EXPECT_EQ(qv7::MapPhysical(0xC0000000, 0x400000), 0u);
}

TEST_F(MachineTest, HeapLimitsAndRefusals) {
    pc::MachineConfig config;
    config.refuseAlloc = 2;
    config.heapLimit = 1000;
    Start(config);
    void* a = qv7::MemAlloc(600);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(qv7::MemAlloc(10), nullptr) << "the second request is refused";
    EXPECT_EQ(qv7::MemAlloc(500), nullptr) << "over the limit";
    void* b = qv7::MemAlloc(400);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(machine->HeapInUse(), 1000u);
    qv7::MemFree(a);
    qv7::MemFree(b);
    qv7::MemFree(nullptr);
    EXPECT_EQ(machine->HeapBlocks(), 0u);
}

// The heap lives in the PC's extended memory: 64 MB unless the machine is given another size.
TEST_F(MachineTest, ExtendedMemoryBoundsTheHeap) {
    EXPECT_EQ(qv7::MemAlloc((64u << 20) + 1), nullptr) << "more than a 64 MB PC has";
    void* all = qv7::MemAlloc(64u << 20);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(qv7::MemAlloc(1), nullptr);
    qv7::MemFree(all);
    pc::MachineConfig small;
    small.extendedMegabytes = 1;
    Start(small);
    void* a = qv7::MemAlloc(700000);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(qv7::MemAlloc(400000), nullptr);
    qv7::MemFree(a);
}

// For a runner of many programs: the program's exit and a fault come back as RunEnded, and a
// machine that goes releases the heap blocks and the files its run left.
TEST_F(MachineTest, EndsUnwindToARunnerAndWhatARunLeftGoesWithTheMachine) {
    const auto openFiles = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    pc::MachineConfig config;
    config.endsUnwind = true;
    Start(config);
    const size_t before = openFiles();
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "left.dat", std::string("open"));
    ASSERT_NE(qv7::FileOpen((dir / "left.dat").c_str()), nullptr);
    ASSERT_NE(qv7::MemAlloc(5000), nullptr);
    EXPECT_EQ(openFiles(), before + 1);
    try {
        qv7::Exit(6);
        ADD_FAILURE() << "Exit returned";
    } catch (const pc::RunEnded& end) {
        EXPECT_EQ(end.status, 6);
        EXPECT_FALSE(end.fault);
    }
    try {
        qv7::LinearToPointer(0x12345678, 4);
        ADD_FAILURE() << "no fault";
    } catch (const pc::RunEnded& end) {
        EXPECT_EQ(end.status, pc::Machine::kFaultStatus);
        EXPECT_TRUE(end.fault);
    }
    EXPECT_EQ(machine->HeapBlocks(), 1u);
    Start();
    EXPECT_EQ(openFiles(), before);
}

// What no device answers is logged as such, in the words of the interrupt's owner, and changes
// nothing else; DPMI fails it with 8001h. A port access ends a DAC burst before its own line.
TEST_F(MachineTest, WhatNoDeviceAnswersIsLoggedByItsOwner) {
    StartLogged();
    struct Case {
        uint8_t number;
        uint32_t eax;
        const char* line;
        uint32_t eaxOut;
        uint32_t carry;
    };
    const Case cases[] = {
        {0x10, 0x4F00, "int 10h: function 4F00h is not answered in protected mode", 0x4F00, 0},
        {0x16, 0x0500, "int 16h: function 05h is not answered", 0x0500, 0},
        {0x21, 0x4C00, "int 21h: function 4Ch is not answered", 0x4C00, 0},
        {0x31, 0x0400, "dpmi: function 0400h is not answered", 0x8001, 1},
        {0x33, 0x0000, "int 33h: nothing answers", 0x0000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qv7::InterruptRegs r{};
        r.eax = c.eax;
        qv7::CallInterrupt(c.number, &r);
        EXPECT_EQ(r.eax, c.eaxOut);
        EXPECT_EQ(r.carry, c.carry);
        EXPECT_NE(LogText().find(std::string(c.line) + "\nint "), std::string::npos);
    }
    // Real-mode interrupts through DPMI 0300h: the call structure's AX comes back unchanged.
    for (const uint8_t number : {0x10, 0x33}) {
        uint8_t call[50] = {};
        call[0x1C] = 0x03;
        call[0x1D] = 0x4F;
        qv7::InterruptRegs r{};
        r.eax = 0x0300;
        r.ebx = number;
        r.edi = qv7::PointerToLinear(call, sizeof call);
        qv7::CallInterruptSegs(0x31, &r, qv7::DataSelector(), qv7::DataSelector());
        EXPECT_EQ(r.carry, 0u);
        EXPECT_EQ(call[0x1C] | call[0x1D] << 8, 0x4F03);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("\nreal-mode int 10h: function 4F03h is not answered\nint 31h"),
              std::string::npos);
    EXPECT_NE(log.find("\nreal-mode int 33h: nothing answers\nint 31h"), std::string::npos);

    qv7::PortWriteByte(0x3C8, 7);
    qv7::PortWriteByte(0x3C9, 1);
    EXPECT_EQ(qv7::PortReadWord(0x3C8), 0xFFFF);
    qv7::PortWriteByte(0x3DA, 5);
    EXPECT_NE(LogText().find("dac: burst of 2 writes from index 7, 0 colours completed\n"
                             "port: read of 03C8h, which nothing answers\n"
                             "port: write of 05h to 03DAh, which nothing answers\n"),
              std::string::npos);
    EXPECT_EQ(machine->Ports().other, 2u);
    EXPECT_EQ(machine->Ports().dacIndexWrites, 1u);
    EXPECT_EQ(machine->Ports().dacDataWrites, 1u);
    EXPECT_EQ(machine->Ports().statusReads, 0u);
}
