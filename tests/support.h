// Helpers shared by the end-to-end tests: temporary folders, subprocess runs with captured
// output, the tools a test needs, and small data archives built from distinct byte values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct RunResult {
    int status = -1;         // exit status, or 128 + signal number
    std::string out;         // standard output, byte for byte
    std::string err;         // standard error
    long peakKilobytes = 0;  // the most memory the process held (its maximum resident set)
};

// Runs `argv` in folder `cwd` with the extra environment `env` ("NAME=value"), no stdin.
RunResult Run(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
              const std::vector<std::string>& env = {});

// The same on a pseudo-terminal in raw mode as its standard input, output and error: `out`
// holds every byte the terminal was sent.
RunResult RunOnTerminal(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                        const std::vector<std::string>& env = {});

// A fresh folder under the system's temporary folder, removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

// A PCX file image of exactly `length` bytes: 128-byte header, the 307,200 pixels of `picture`
// encoded (values of C0h and above as C1h v, runs within each row), literal padding bytes up to
// the marker, marker 0Ch, then the 768-byte palette `pal8` (8-bit components).
std::vector<uint8_t> EncodePcx(const std::vector<uint8_t>& picture,
                               const std::vector<uint8_t>& pal8, uint32_t length);

// The parts of a data archive, for tests to change before writing it.
struct ArchiveParts {
    std::vector<uint8_t> font;                 // 4,096 bytes
    std::vector<uint8_t> paletteBlock;         // 768 bytes
    std::vector<std::vector<uint8_t>> frames;  // 11 of 64,000 bytes
    std::vector<uint8_t> title;                // 307,200 pixels
    std::vector<uint8_t> titlePal8;            // 768 bytes, 8-bit components
    std::vector<uint8_t> background;           // 307,200 pixels
    std::vector<uint8_t> backgroundPal8;       // 768 bytes
};

// Distinct, recognisable content: glyph k's rows hold k ^ r patterns, frame k is filled with
// values that differ per frame and per row, the pictures are gradients, the palettes ramps.
ArchiveParts SampleArchive();
// The 1,006,914 bytes of the archive.
std::vector<uint8_t> BuildArchive(const ArchiveParts& parts);

// A small tmpfs of its own at `at` (mounting takes root, as CI runs), of `size` ("64k", "4m"),
// unmounted when the object goes: a disk that really fills.
class FullDisk {
  public:
    explicit FullDisk(const std::filesystem::path& at, const std::string& size = "64k");
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return mounted_; }
    // Fills it with a hidden file (".filler") until at most `room` bytes are free.
    void Fill(uint64_t room = 0);
    // Makes the room again.
    void Empty();

  private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

// Runs qv7inv-headless with `args` in `dir`.
RunResult RunHeadless(const TempDir& dir, std::vector<std::string> args);

// The tools of `tools` (each an absolute path, or a name looked up in PATH) that are not
// installed, by name ("Xvfb, weston"), or "" when all are. A test skips what needs a missing
// tool; under CI (CI=true in the environment), where every tool must be there, a missing one
// is also a failure of the test, naming it.
std::string MissingTools(const std::vector<std::string>& tools);
// The first `name` in PATH that can be run, or "" when there is none.
std::string FindInPath(const std::string& name);

// The path of the headless binary and the source tree, as the build told the tests.
std::string HeadlessPath();
std::filesystem::path SourceDir();

}  // namespace testsupport
