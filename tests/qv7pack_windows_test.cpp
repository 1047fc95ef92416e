// qv7pack windows: the zip's folder and files, its README.txt starting with the party's title
// and text, the window's title beside the data, and what it refuses. The Windows parts are
// stand-ins of the test's own (the exe is only copied); the zip is read back with libzip.
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

#include "qv7pack_fixtures.h"
#include "support.h"

namespace {

using qv7packtest::Pack;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

// The entries of the zip at `path`, by name.
std::map<std::string, std::string> ReadZip(const fs::path& path) {
    std::map<std::string, std::string> entries;
    int error = 0;
    // On failure libzip gives a null handle and puts its code in `error`. The failure is recorded
    // without stopping, since gtest's fatal assertions need a function that returns void. The
    // caller gets an empty map, on which a later `at` throws and ends the test.
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!zip) {
        ADD_FAILURE() << path << " is no zip (" << error << ")";
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        // The buffer has the entry's uncompressed size, so the read below has to return exactly
        // that many bytes; a short read or -1 fails the expectation.
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, bytes.data(), bytes.size()), zip_int64_t(bytes.size()));
        zip_fclose(file);
        // The name belongs to the open archive, so it is copied into the key before `zip_close`. A
        // name that comes twice keeps only its last content.
        entries[stat.name] = bytes;
    }
    zip_close(zip);
    return entries;
}

struct WindowsZip : ::testing::Test {
    TempDir dir;
    // Must stay below `dir`: members are initialised in the order of their declaration, and this
    // one reads `dir.path()`.
    fs::path parts = dir.path() / "parts";
    std::string archive = std::string(QV7_DEMO_DIR) + "/qv7_inv.dat";
    std::string info = std::string(QV7_DEMO_DIR) + "/qv7_inf.dat";

    // Runs anew before each test, so a test may delete or alter a part without touching the
    // others.
    void SetUp() override {
        fs::create_directory(parts);
        WriteFile(parts / "qv7inv.exe", std::string("MZ the exe"));
        WriteFile(parts / "README.txt", std::string("qv7inv - what the exe does\r\n"));
        WriteFile(parts / "COPYING.txt", std::string("the GPL\r\n"));
        WriteFile(parts / "LICENSES.txt", std::string("the run-time libraries\r\n"));
    }
};

TEST_F(WindowsZip, HoldsTheExeTheDataTheTitleAndAReadmeThatStartsWithTheParty) {
    // The literal is split after \x81 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ake" is one.
    WriteFile(dir.path() / "info.txt", std::string("Party by the \xC5\x81"
                                                   "ake\nCome!\n"));
    WriteFile(dir.path() / "qv7_end.dat", std::string("See you\r\n"));
    const auto run = Pack({"windows", "-o", "party.zip", "--archive", archive, "--text", info,
                           "--farewell", "qv7_end.dat", "--title", "Lake Party 2027",
                           "--source-text", "info.txt", "--windows", parts.string()},
                          dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto zip = ReadZip(dir.path() / "party.zip");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : zip) names.push_back(name);
    // The map sorts names by byte: capitals first, then '_' before 'i', which puts the exe last.
    // Comparing the whole list also catches an extra entry, such as info.txt, whose text goes only
    // into the README.
    EXPECT_EQ(names, (std::vector<std::string>{"qv7inv/COPYING.txt", "qv7inv/LICENSES.txt",
                                               "qv7inv/README.txt", "qv7inv/qv7_end.dat",
                                               "qv7inv/qv7_inf.dat", "qv7inv/qv7_inv.dat",
                                               "qv7inv/qv7_ttl.txt", "qv7inv/qv7inv.exe"}));
    EXPECT_EQ(zip.at("qv7inv/qv7inv.exe"), "MZ the exe");
    const auto demo = ReadFile(archive);
    EXPECT_EQ(zip.at("qv7inv/qv7_inv.dat"), std::string(demo.begin(), demo.end()));
    EXPECT_EQ(zip.at("qv7inv/qv7_ttl.txt"), "Lake Party 2027\r\n");
    // A UTF-8 byte-order mark, the title, one '=' for each of its 15 characters, an empty line,
    // the organiser's text with LF made CR LF, two empty lines, then the README of the parts.
    EXPECT_EQ(zip.at("qv7inv/README.txt"),
              "\xEF\xBB\xBFLake Party 2027\r\n===============\r\n\r\nParty by the \xC5\x81"
              "ake\r\nCome!\r\n\r\n\r\nqv7inv - what the exe does\r\n");
    EXPECT_EQ(zip.at("qv7inv/LICENSES.txt"), "the run-time libraries\r\n");
}

// Without the organiser's text the README has the info text, as the viewer shows it; without
// a title, no window title.
TEST_F(WindowsZip, WithoutTextOrTitleTheReadmeHasTheInfoText) {
    const auto run = Pack({"windows", "-o", "plain.zip", "--archive", archive, "--text", info,
                           "--windows", parts.string()},
                          dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto zip = ReadZip(dir.path() / "plain.zip");
    EXPECT_EQ(zip.count("qv7inv/qv7_ttl.txt"), 0u);
    // `rfind` from position 0 can match only at the start. The frame's first two characters are
    // expected in UTF-8 right after the byte-order mark, so no title or underline comes between.
    EXPECT_EQ(zip.at("qv7inv/README.txt").rfind("\xEF\xBB\xBF\xE2\x95\x94\xE2\x95\x90", 0), 0u)
        << "the demo's text starts with its frame";
}

TEST_F(WindowsZip, RefusesItsOwnPartsAsOutputAMissingExeAndDamagedData) {
    const std::string exe = (parts / "qv7inv.exe").string();
    const auto over = Pack(
        {"windows", "-o", exe, "--archive", archive, "--text", info, "--windows", parts.string()},
        dir.path());
    EXPECT_EQ(over.status, 2);
    EXPECT_NE(over.err.find("is the same file as the Windows part " + exe), std::string::npos)
        << over.err;
    // The refusal has to come before any writing: the exe still has its ten bytes.
    EXPECT_EQ(ReadFile(exe),
              std::vector<uint8_t>({'M', 'Z', ' ', 't', 'h', 'e', ' ', 'e', 'x', 'e'}));

    // Only now, as the case above needs the exe in place to name it as output.
    fs::remove(parts / "qv7inv.exe");
    const auto unbuilt = Pack({"windows", "-o", "a.zip", "--archive", archive, "--text", info,
                               "--windows", parts.string()},
                              dir.path());
    EXPECT_EQ(unbuilt.status, 1);
    EXPECT_EQ(unbuilt.err, "qv7pack: windows: the Windows program is not built: no qv7inv.exe in " +
                               parts.string() + "; scripts/windows.sh build makes it\n");
    EXPECT_FALSE(fs::exists(dir.path() / "a.zip"));
}

}  // namespace
