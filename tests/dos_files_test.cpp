// The run-time's files through the seam, on both of the machine's drives (the host's current
// directory and files held in memory): DOS names in any case, a folder that is no file, reads
// that come short at the end, seeks and positions, the files a run leaves open, and opens that
// take only a regular file.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "machine_fixture.h"
#include "support.h"

namespace {

using testsupport::MachineTest;
using testsupport::TempDir;

// The same files on both drives, and a machine on each in turn: `files` in memory, or the host
// directory (a temporary folder the test works in, with folders where `folders` says).
class DosFilesTest : public MachineTest {
  protected:
    struct Entry {
        const char* name;
        std::string bytes;
    };
    void StartOn(bool inMemory, const std::vector<Entry>& entries,
                 const std::vector<const char*>& folders = {}) {
        for (const Entry& e : entries) {
            std::copy(e.bytes.begin(), e.bytes.end(), memory.Add(e.name, uint32_t(e.bytes.size())));
            testsupport::WriteFile(dir / e.name, e.bytes);
        }
        for (const char* f : folders) std::filesystem::create_directory(dir / f);
        drive = inMemory ? &memory : nullptr;
        Start();
    }
    // What the file DOS opens as `name` holds, read through the seam; "(none)" when none opens.
    std::string Contents(const char* name) {
        qv7::File* file = qv7::FileOpen(name);
        if (!file) return "(none)";
        std::string bytes(64, '\0');
        bytes.resize(qv7::FileRead(file, bytes.data(), uint32_t(bytes.size())));
        qv7::FileClose(file);
        return bytes;
    }
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    void TearDown() override {
        MachineTest::TearDown();
        machine.reset();
        ASSERT_EQ(chdir(home.c_str()), 0);
    }

    const std::filesystem::path home = std::filesystem::current_path();
    TempDir dir;
    pc::MemoryDrive memory;
};

TEST_F(DosFilesTest, NamesAreFoundInAnyCaseTheExactSpellingFirst) {
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"Data.Bin", "mixed"},  // spelt exactly so
        {"DATA.BIN", "upper"},  // spelt exactly so
        {"data.bin", "upper"},  // differs only in case from both: the first in byte order
        {"dAtA.bIn", "upper"},   {"OTHER.txt", "other"},  // the only one of its name
        {"data.bi", "(none)"},                            // a name is matched whole
        {"data.bin ", "(none)"}, {"missing.dat", "(none)"},
    };
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "host directory");
        StartOn(inMemory, {{"DATA.BIN", "upper"}, {"Data.Bin", "mixed"}, {"other.TXT", "other"}});
        for (const Case& c : cases) EXPECT_EQ(Contents(c.name), c.found) << c.name;
    }
}

TEST_F(DosFilesTest, AFolderIsNoFileWhateverItsCase) {
    StartOn(false, {{"Notes.TXT", "notes"}}, {"notes.txt", "EMPTY"});
    EXPECT_EQ(Contents("notes.txt"), "notes") << "the folder spelt so is passed over";
    EXPECT_EQ(Contents("NOTES.TXT"), "notes");
    EXPECT_EQ(Contents("empty"), "(none)");
    EXPECT_EQ(Contents("EMPTY"), "(none)");
}

// Reads move on and come short only at the end; a seek may pass the end, where reads find
// nothing, but not the start.
TEST_F(DosFilesTest, ReadsSeeksAndPositions) {
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "host directory");
        StartOn(inMemory, {{"ten.bin", "0123456789"}});
        qv7::File* file = qv7::FileOpen("TEN.BIN");
        ASSERT_NE(file, nullptr);
        char buffer[16] = {};
        EXPECT_EQ(qv7::FileRead(file, buffer, 4), 4u);
        EXPECT_EQ(std::string(buffer, 4), "0123");
        EXPECT_EQ(qv7::FileTell(file), 4);
        EXPECT_EQ(qv7::FileRead(file, buffer, 16), 6u) << "short at the end";
        EXPECT_EQ(std::string(buffer, 6), "456789");
        EXPECT_EQ(qv7::FileRead(file, buffer, 16), 0u);
        EXPECT_EQ(qv7::FileTell(file), 10);

        EXPECT_TRUE(qv7::FileSeek(file, -3, qv7::SeekFrom::kEnd));
        EXPECT_EQ(qv7::FileTell(file), 7);
        EXPECT_TRUE(qv7::FileSeek(file, 1, qv7::SeekFrom::kCurrent));
        EXPECT_EQ(qv7::FileRead(file, buffer, 16), 2u);
        EXPECT_EQ(std::string(buffer, 2), "89");
        EXPECT_TRUE(qv7::FileSeek(file, 25, qv7::SeekFrom::kStart));
        EXPECT_EQ(qv7::FileTell(file), 25);
        EXPECT_EQ(qv7::FileRead(file, buffer, 16), 0u) << "past the end";
        EXPECT_FALSE(qv7::FileSeek(file, -26, qv7::SeekFrom::kCurrent));
        EXPECT_FALSE(qv7::FileSeek(file, -1, qv7::SeekFrom::kStart));
        EXPECT_EQ(qv7::FileTell(file), 25) << "a refused seek moves nothing";
        EXPECT_TRUE(qv7::FileSeek(file, 0, qv7::SeekFrom::kStart));
        EXPECT_EQ(qv7::FileRead(file, buffer, 1), 1u);
        EXPECT_EQ(buffer[0], '0');
        qv7::FileClose(file);
    }
}

// Each open is a file of its own, with its own position; the machine holds what the program
// did not close until the run ends.
TEST_F(DosFilesTest, OpenFilesAreTheRunsUntilClosed) {
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "host directory");
        StartOn(inMemory, {{"a.dat", "abc"}});
        qv7::File* first = qv7::FileOpen("a.dat");
        qv7::File* second = qv7::FileOpen("A.DAT");
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
        char c = 0;
        qv7::FileRead(first, &c, 1);
        qv7::FileRead(first, &c, 1);
        qv7::FileRead(second, &c, 1);
        EXPECT_EQ(c, 'a');
        EXPECT_EQ(qv7::FileTell(first), 2);
        EXPECT_EQ(machine->Files().OpenCount(), 2u);
        qv7::FileClose(first);
        EXPECT_EQ(machine->Files().OpenCount(), 1u);
        EXPECT_EQ(qv7::FileOpen("b.dat"), nullptr);
        EXPECT_EQ(machine->Files().OpenCount(), 1u) << "a name that opens nothing holds nothing";
    }
}

// An open that takes only a regular file passes over a FIFO (whose open would wait for a
// writer) and devices, at once, and opens a regular file, a link to one too, as FileOpen does.
TEST_F(DosFilesTest, ARegularOnlyOpenTakesNoFifoOrDevice) {
    StartOn(false, {{"plain.dat", "plain"}});
    ASSERT_EQ(mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.dat");
    std::filesystem::create_symlink("plain.dat", dir / "link.dat");
    for (const char* name : {"fifo.dat", "ZERO.DAT"})
        EXPECT_EQ(qv7::FileOpenRegular(name), nullptr) << name;
    for (const char* name : {"PLAIN.DAT", "link.dat"}) {
        qv7::File* file = qv7::FileOpenRegular(name);
        ASSERT_NE(file, nullptr) << name;
        char buffer[8] = {};
        EXPECT_EQ(qv7::FileRead(file, buffer, 8), 5u);
        EXPECT_EQ(std::string(buffer, 5), "plain");
        qv7::FileClose(file);
    }
    EXPECT_EQ(machine->Files().OpenCount(), 0u);
    StartOn(true, {{"held.dat", "held"}});
    qv7::File* held = qv7::FileOpenRegular("HELD.DAT");
    ASSERT_NE(held, nullptr);
    qv7::FileClose(held);
}

}  // namespace
