// What the headless host and qv7pack write when things go wrong: outputs aimed at the files the
// program reads, a full disk, and a recording stopped by a signal. Every file is whole or not
// there, and what was there before is as it was.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "qv7pack_fixtures.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::FullDisk;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::TempDir;

void WriteData(const TempDir& dir) {
    testsupport::WriteFile(dir / "qv7_inv.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Line " + std::to_string(i) + "\r\n";
    testsupport::WriteFile(dir / "qv7_inf.dat", text);
}

// The names in a folder, but for a hidden filler.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != ".filler") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// True when `file` is a GIF that giflib reads whole, trailer included.
bool WholeGif(const fs::path& file, int& images) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif) return false;
    const bool read = DGifSlurp(gif) == GIF_OK;
    images = gif->ImageCount;
    DGifCloseFile(gif, &error);
    const std::vector<uint8_t> bytes = ReadFile(file);
    return read && !bytes.empty() && bytes.back() == 0x3B;
}

// The video's frames as FFmpeg decodes them, or -1 when it cannot read the file.
int VideoFrames(const fs::path& file) {
    const RunResult r = testsupport::Run(
        {"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
         "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file.string()},
        file.parent_path());
    if (r.status != 0 || !r.err.empty() || r.out.empty()) return -1;
    return std::stoi(r.out);
}

}  // namespace

// An output onto a data file, as DOS finds it (any case, through a link, or a name that a later
// run would find), is refused before the run: nothing written, the data files as they were.
TEST(Outputs, HeadlessOutputsNeverLandOnTheDataFiles) {
    TempDir dir;
    WriteData(dir);
    fs::rename(dir / "qv7_inf.dat", dir / "QV7_INF.DAT");
    fs::create_symlink("qv7_inv.dat", dir / "archive-link");
    fs::create_directory(dir / "elsewhere");
    const std::vector<uint8_t> archive = ReadFile(dir / "qv7_inv.dat");
    const std::vector<uint8_t> info = ReadFile(dir / "QV7_INF.DAT");
    struct Case {
        std::vector<std::string> args;
        const char* named;  // the data file the message names
    };
    const Case cases[] = {
        {{"--log", "qv7_inv.dat"}, "qv7_inv.dat"},
        {{"--shot", "5:QV7_INV.DAT"}, "qv7_inv.dat"},
        {{"--dump", "5:./qv7_inf.dat"}, "qv7_inf.dat"},
        {{"--last-shot", "Qv7_Inf.Dat"}, "qv7_inf.dat"},
        {{"--last-dump", "archive-link"}, "qv7_inv.dat"},
        {{"--log", "elsewhere/../qv7_inv.dat"}, "qv7_inv.dat"},
        {{"--shot", "5:a.png", "--last-dump", "qv7_inf.dat"}, "qv7_inf.dat"},
        {{"--dump", "5:QV7_END.DAT"}, "qv7_end.dat"},  // the farewell a later run would read
    };
    for (const Case& c : cases) {
        const RunResult r = testsupport::RunHeadless(dir, c.args);
        const std::string& path = c.args[c.args.size() - 1];
        const std::string shown =
            path.find(':') == std::string::npos ? path : path.substr(path.find(':') + 1);
        EXPECT_EQ(r.status, 64) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err, "qv7inv-headless: " + c.args[c.args.size() - 2] + " " + shown +
                             " would write over " + c.named +
                             ", which the program reads; nothing was written\n");
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"QV7_INF.DAT", "archive-link",
                                                           "elsewhere", "qv7_inv.dat"}));
    EXPECT_TRUE(ReadFile(dir / "qv7_inv.dat") == archive);
    EXPECT_TRUE(ReadFile(dir / "QV7_INF.DAT") == info);
    // A data file's name in another folder is any other file.
    const RunResult other = testsupport::RunHeadless(
        dir, {"--shot", "5:elsewhere/qv7_inv.dat", "--keys", "10:Space,20:Esc"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "elsewhere/qv7_inv.dat"));
}

// On a full disk every output fails with the system's reason, leaves nothing behind, and the
// run ends with the status that says so; qv7pack's archive the same.
TEST(Outputs, AFullDiskLeavesNoFileAndSaysWhy) {
    TempDir dir;
    WriteData(dir);
    FullDisk full(dir / "full");
    if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs takes root";
    full.Fill();
    const std::vector<std::vector<std::string>> cases = {
        {"--shot", "20:full/a.png"},
        {"--dump", "20:full/a.dump"},
        {"--last-shot", "full/a.png"},
        {"--record", "full/a.gif"},
        {"--record", "full/a.mp4"},
        {"--log", "full/a.log"},
        {"--shot", "20:a.png", "--log", "full/a.log"},
    };
    for (std::vector<std::string> args : cases) {
        const std::string what = args.back();
        args.insert(args.end(), {"--keys", "40:Space,80:Esc"});
        const RunResult r = testsupport::RunHeadless(dir, args);
        EXPECT_EQ(r.status, 73) << what;
        EXPECT_NE(r.err.find("full/a."), std::string::npos) << what << ": " << r.err;
        EXPECT_NE(r.err.find(": No space left on device\n"), std::string::npos)
            << what << ": " << r.err;
        EXPECT_TRUE(Names(dir / "full").empty()) << what;
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "a.png"));  // the output that fitted is whole

    qv7packtest::WriteSources(dir.path(), qv7packtest::SampleSources());
    const RunResult pack =
        qv7packtest::Pack(qv7packtest::BuildArgs("full/qv7_inv.dat"), dir.path());
    EXPECT_EQ(pack.status, 1);
    EXPECT_EQ(pack.err, "qv7pack: full/qv7_inv.dat: cannot write: No space left on device\n");
    EXPECT_TRUE(Names(dir / "full").empty());
}

// The disk fills between the archive and its info text: neither is replaced, so the old archive
// stays with the old text it was made with; with room again the new pair goes in.
TEST(Outputs, AFullDiskKeepsTheOldArchiveWithItsText) {
    TempDir dir;
    FullDisk full(dir / "full", "4m");
    if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs takes root";
    qv7packtest::WriteSources(dir.path(), qv7packtest::SampleSources());
    testsupport::WriteFile(dir / "old.txt", std::string("The old party\n"));
    std::string text;
    for (int i = 0; i < 600; ++i) text += "Line " + std::to_string(i) + " of the new party\n";
    testsupport::WriteFile(dir / "new.txt", text);
    testsupport::WriteFile(dir / "palette.bin", std::vector<uint8_t>(768, 7));
    std::vector<std::string> args = qv7packtest::BuildArgs("full/qv7_inv.dat");
    args.insert(args.end(), {"--text", "old.txt"});
    ASSERT_EQ(qv7packtest::Pack(args, dir.path()).status, 0);
    const std::vector<uint8_t> oldArchive = ReadFile(dir / "full/qv7_inv.dat");
    const std::vector<uint8_t> oldText = ReadFile(dir / "full/qv7_inf.dat");

    // Room for the new archive beside the old, not for the new text too.
    full.Fill((oldArchive.size() + 4095) / 4096 * 4096 + 4096);
    args = qv7packtest::BuildArgs("full/qv7_inv.dat");
    args.insert(args.end(), {"--text", "new.txt", "--palette-block", "palette.bin"});
    const RunResult r = qv7packtest::Pack(args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qv7pack: full/qv7_inf.dat: cannot write: No space left on device\n");
    EXPECT_TRUE(ReadFile(dir / "full/qv7_inv.dat") == oldArchive);
    EXPECT_TRUE(ReadFile(dir / "full/qv7_inf.dat") == oldText);
    EXPECT_EQ(Names(dir / "full"), (std::vector<std::string>{"qv7_inf.dat", "qv7_inv.dat"}));

    full.Empty();
    ASSERT_EQ(qv7packtest::Pack(args, dir.path()).status, 0);
    EXPECT_FALSE(ReadFile(dir / "full/qv7_inv.dat") == oldArchive);
    EXPECT_EQ(ReadFile(dir / "full/qv7_inf.dat").size(), text.size() + 600 + 4);
}

// unpack on a disk that fills makes no folder at all, so that a run with room again is not
// refused for files a failed one left.
TEST(Outputs, UnpackMakesItsFolderWholeOrNotAtAll) {
    TempDir dir;
    WriteData(dir);
    ASSERT_EQ(qv7packtest::Pack({"unpack", "qv7_inv.dat", "whole"}, dir.path()).status, 0);
    uint64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "whole"))
        if (entry.is_regular_file()) bytes += entry.file_size();
    FullDisk full(dir / "full", "4m");
    if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs takes root";
    full.Fill(bytes / 2);
    const RunResult r = qv7packtest::Pack({"unpack", "qv7_inv.dat", "full/out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(": cannot write: No space left on device\n"), std::string::npos) << r.err;
    EXPECT_TRUE(Names(dir / "full").empty());

    full.Empty();
    const RunResult again = qv7packtest::Pack({"unpack", "qv7_inv.dat", "full/out"}, dir.path());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(testsupport::Run({"/usr/bin/diff", "-r", "whole", "full/out"}, dir.path()).status, 0);
}

// Ctrl-C, SIGTERM or SIGHUP during a recording: the run stops at the next retrace, each
// recording is completed (its index, its trailer) and put in place, and the process ends by
// the signal. No half-made file stays beside it.
TEST(Outputs, ASignalDuringARecordingCompletesIt) {
    TempDir dir;
    WriteData(dir);
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case c : {Case{SIGINT, "run.mp4"}, Case{SIGINT, "run.gif"},
                         Case{SIGTERM, "run.webm"}, Case{SIGHUP, "run.gif"}}) {
        SCOPED_TRACE(c.name + std::string(" ") + strsignal(c.signal));
        for (const std::string& name : Names(dir.path()))
            if (name.rfind("run.", 0) == 0) fs::remove(dir / name);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(open("/dev/null", O_RDWR), 0);
            dup2(open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            if (chdir(dir.path().c_str()) != 0) _exit(126);
            const std::string headless = testsupport::HeadlessPath();
            execl(headless.c_str(), headless.c_str(), "--record", c.name, "--max-retraces",
                  "100000", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The recording is being made once its file beside the name holds frames (slow to come
        // under the sanitizers with other tests beside).
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        bool begun = false;
        while (!begun && std::chrono::steady_clock::now() < deadline) {
            std::error_code error;  // the process may be done with a file as it is looked at
            for (const auto& entry : fs::directory_iterator(dir.path(), error)) {
                const std::string name = entry.path().filename().string();
                const uintmax_t size = fs::file_size(entry.path(), error);
                begun = begun ||
                        (name.rfind(std::string(c.name) + ".", 0) == 0 && !error && size > 30000);
            }
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(begun);
        kill(pid, c.signal);
        int raw = 0;
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == c.signal) << raw;
        const std::vector<uint8_t> errBytes = ReadFile(dir / "err.txt");
        const std::string err(errBytes.begin(), errBytes.end());
        EXPECT_NE(err.find("qv7inv-headless: run stopped at retrace "), std::string::npos) << err;
        int frames = 0;
        if (std::string(c.name).ends_with(".gif")) {
            EXPECT_TRUE(WholeGif(dir / c.name, frames));
        } else {
            frames = VideoFrames(dir / c.name);
        }
        EXPECT_GT(frames, 0);
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"err.txt", "out.txt", "qv7_inf.dat",
                                                               "qv7_inv.dat", c.name}));
    }
}

// Outputs that are streams (the process's own standard output, a device, a FIFO) are written
// straight into, never replaced: they are what they were after the run.
TEST(Outputs, StreamsAreWrittenIntoNotReplaced) {
    TempDir dir;
    WriteData(dir);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::thread reader([&] {
        const std::vector<uint8_t> bytes = ReadFile(dir / "fifo");
        EXPECT_EQ(bytes.size(), 640u * 480 + 768);  // the dump, whole
    });
    const RunResult r =
        testsupport::RunHeadless(dir, {"--keys", "10:Space,20:Esc", "--log", "/dev/stdout",
                                       "--shot", "5:/dev/null", "--dump", "5:fifo"});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("mode: 0003h set"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"fifo", "qv7_inf.dat", "qv7_inv.dat"}));
}
