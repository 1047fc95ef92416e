// Outputs of one run as a set: all put in place or none, the old files back where one fails, the
// folders made for them gone again; and outputs that are one file with another output or an
// input, by identity or by name, refused before anything is written.
#include "shared/files/output_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "qv7pack_fixtures.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

std::string Text(const fs::path& file) {
    const std::vector<uint8_t> bytes = ReadFile(file);
    return std::string(bytes.begin(), bytes.end());
}

// The names in a folder and below, sorted.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.push_back(entry.path().lexically_relative(dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Add(files::OutputSet& set, const fs::path& path, const std::string& text,
         bool replace = true) {
    std::string error;
    files::WholeFile* file =
        set.Begin(path.string(), files::WholeFile::Target::kFile, error, replace);
    return file && file->Write(text.data(), text.size());
}

// A name taken while the set was being written makes the commit fail at that name: the outputs
// already put in place get their old files back (kept aside under a second name), the new ones
// go, and nothing else is left.
TEST(OutputSet, AllInPlaceOrNone) {
    TempDir dir;
    testsupport::WriteFile(dir / "a", std::string("old a"));
    {
        files::OutputSet set;
        ASSERT_TRUE(Add(set, dir / "a", "new a"));
        ASSERT_TRUE(Add(set, dir / "c", "new c"));
        ASSERT_TRUE(Add(set, dir / "b", "new b", false));
        testsupport::WriteFile(dir / "b", std::string("someone else's b"));
        std::string failed, error;
        EXPECT_FALSE(set.Commit(failed, error));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(failed, (dir / "b").string());
        EXPECT_EQ(error, "cannot write: File exists");
    }
    EXPECT_EQ(Text(dir / "a"), "old a");
    EXPECT_EQ(Text(dir / "b"), "someone else's b");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a", "b"}));

    // A folder made meanwhile where an output goes is never moved aside.
    {
        files::OutputSet set;
        ASSERT_TRUE(Add(set, dir / "a", "new a"));
        ASSERT_TRUE(Add(set, dir / "d", "new d"));
        fs::create_directory(dir / "d");
        std::string failed, error;
        EXPECT_FALSE(set.Commit(failed, error));
        EXPECT_EQ(failed, (dir / "d").string());
        EXPECT_EQ(error, "cannot write: Is a directory");
    }
    EXPECT_EQ(Text(dir / "a"), "old a");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a", "b", "d"}));
    fs::remove(dir / "d");

    files::OutputSet set;
    ASSERT_TRUE(Add(set, dir / "a", "new a"));
    ASSERT_TRUE(Add(set, dir / "c", "new c", false));
    std::string failed, error;
    ASSERT_TRUE(set.Commit(failed, error)) << failed << ": " << error;
    EXPECT_EQ(Text(dir / "a"), "new a");
    EXPECT_EQ(Text(dir / "c"), "new c");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a", "b", "c"}));
}

// The folders a set makes go again with it unless it is committed; those that were there stay.
TEST(OutputSet, FoldersMadeForItGoWithIt) {
    TempDir dir;
    fs::create_directory(dir / "there");
    {
        files::OutputSet set;
        std::string failed, error;
        ASSERT_TRUE(set.MakeFolder((dir / "new/frames").string(), failed, error)) << error;
        ASSERT_TRUE(set.MakeFolder((dir / "there/frames").string(), failed, error)) << error;
        ASSERT_TRUE(Add(set, dir / "new/frames/f", "frame"));
        EXPECT_TRUE(fs::is_directory(dir / "new/frames"));
        testsupport::WriteFile(dir / "file", std::string("x"));
        EXPECT_FALSE(set.MakeFolder((dir / "file/frames").string(), failed, error));
        EXPECT_EQ(failed, (dir / "file").string());
        EXPECT_EQ(error, "a file, not a folder");
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"file", "there"}));

    files::OutputSet set;
    std::string failed, error;
    ASSERT_TRUE(set.MakeFolder((dir / "new/frames").string(), failed, error)) << error;
    ASSERT_TRUE(Add(set, dir / "new/frames/f", "frame"));
    ASSERT_TRUE(set.Commit(failed, error)) << error;
    EXPECT_EQ(Text(dir / "new/frames/f"), "frame");
}

// Two names are one file when they name one file now (links, hard links) or, where nothing is
// yet, one name in one folder.
TEST(OutputSet, OneFileByIdentityOrByName) {
    TempDir dir;
    const std::string at = dir.path().string();
    const fs::path was = fs::current_path();
    ASSERT_EQ(chdir(at.c_str()), 0);
    fs::create_directory("sub");
    testsupport::WriteFile("input", std::string("x"));
    fs::create_hard_link("input", "hard");
    fs::create_symlink("input", "soft");
    fs::create_symlink("sub/not-yet", "dangling");
    struct Case {
        std::string a, b;
        bool one;
    };
    const Case cases[] = {
        {"input", "input", true},
        {"input", "./input", true},
        {"input", "hard", true},
        {"soft", "input", true},
        {"new", "new", true},
        {"new", "./sub/../new", true},
        {"sub/../new", at + "/new", true},
        {"dangling", "sub/not-yet", true},
        {"none/deeper/x", "none/./deeper/x", true},
        {"new", "sub/new", false},
        {"input", "sub", false},
        {"new", "input", false},
        {"dangling", "sub", false},
    };
    for (const Case& c : cases) EXPECT_EQ(files::OneFile(c.a, c.b), c.one) << c.a << " and " << c.b;
    fs::current_path(was);
}

// qv7pack refuses an output onto another output as it refuses one onto an input: a wrong command
// line, naming both, and nothing written.
TEST(OutputSet, Qv7packRefusesTwoOutputsInOneFile) {
    using qv7packtest::BuildArgs;
    TempDir dir;
    qv7packtest::WriteSources(dir.path(), qv7packtest::SampleSources());
    testsupport::WriteFile(dir / "info.txt", std::string("Our party\n"));
    fs::create_directory(dir / "sub");
    fs::create_symlink("X", dir / "link-to-X");
    auto build = [](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> args = BuildArgs(out);
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const std::vector<std::string> before = Names(dir.path());
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {build("X", {"--text", "info.txt", "--text-out", "X"}),
         "the archive X and the info text X would be one file"},
        {build("sub/qv7_inf.dat", {"--text", "info.txt"}),
         "the archive sub/qv7_inf.dat and the info text sub/qv7_inf.dat would be one file"},
        {build("X", {"--text", "info.txt", "--text-out", "link-to-X"}),
         "the archive X and the info text link-to-X would be one file"},
        {build("./sub/../X", {"--text", "info.txt", "--text-out", "X"}),
         "the archive ./sub/../X and the info text X would be one file"},
    };
    for (const Case& c : cases) {
        const testsupport::RunResult r = qv7packtest::Pack(c.args, dir.path());
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err,
                  "qv7pack: " + c.err + "; give each its own; nothing was read or written\n");
        EXPECT_EQ(Names(dir.path()), before) << c.err;
    }
}

}  // namespace
