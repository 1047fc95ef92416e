// Helpers shared by the end-to-end tests.
#include "support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include "format/data_format.h"

// Runs programs for the tests and gathers what they leave, builds the archive those programs read,
// and provides scratch directories and a small disk that can be filled. Run and RunOnTerminal both
// prepare their arrays with Exec before forking; RunHeadless goes through Run with a TempDir as
// the working directory. SampleArchive makes the parts, and BuildArchive joins them, passing the
// two pictures through EncodePcx. A program's own failure comes back in the result's status.
extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

// The arguments and environment of an execve: `argv`, and this process's environment with
// `env` ("NAME=value") in place of the same names.
struct Exec {
    Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env)
        : strings(argv) {
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        for (const std::string& e : env) {
            // The name keeps its '=', so "A=1" replaces "A=0" but leaves "AB=0" alone. Each entry
            // must have one: without it, npos + 1 is 0 and the empty name would match every
            // variable.
            const std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(environment, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
            environment.push_back(e);
        }
        // Pointers are taken only now that both string vectors are complete, since growth could
        // move the strings. They point into this object, so a copied Exec would still refer to the
        // first one's strings.
        for (std::string& a : strings) args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    std::vector<std::string> strings, environment;
    std::vector<char*> args, envp;
};

// The program gets a pseudo-terminal for all three standard streams, so its error output arrives
// mixed into `out`.
RunResult RunOnTerminal(const std::vector<std::string>& argv, const fs::path& cwd,
                        const std::vector<std::string>& env) {
    const Exec exec(argv, env);
    termios raw{};
    cfmakeraw(&raw);  // the bytes as written: no CR put before each LF
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, &raw, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // 126 marks a failed change of directory and 127 a failed start. _exit leaves without
        // flushing the stdio buffers copied from the test process, which would otherwise print
        // twice.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(exec.args[0], exec.args.data(), exec.envp.data());
        _exit(127);
    }
    RunResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n > 0) {
            result.out.append(buffer, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the program and its children have let the terminal go
        }
    }
    close(terminal);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal reports 128 plus its number, as shells do: SIGKILL (9) gives
    // 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Standard input is empty, and output and errors come back apart. Both pipes are read as data
// arrives: draining one to its end first could leave the program blocked on the other, full one.
RunResult Run(const std::vector<std::string>& argv, const fs::path& cwd,
              const std::vector<std::string>& env) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    const Exec exec(argv, env);

    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(exec.args[0], exec.args.data(), exec.envp.data());
        _exit(127);
    }
    // The parent must drop its write ends, or the reads below would never reach end of file.
    close(out[1]);
    close(err[1]);
    RunResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up also counts as readable, as bytes may still wait in the pipe; the read
            // that returns 0 ends it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe no longer wakes the loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    rusage usage{};
    // wait4 instead of waitpid, as it also gives this one child's resource usage; Linux counts
    // ru_maxrss in kilobytes.
    wait4(pid, &status, 0, &usage);
    result.peakKilobytes = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qv7test.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the test process.
    fs::remove_all(path_, ignored);
}

std::vector<uint8_t> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file throws, so it can't pass for an empty one.
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream outFile(file, std::ios::binary);
    outFile.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!outFile) throw std::runtime_error("cannot write " + file.string());
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    WriteFile(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Takes 640 * 480 pixels and 768 palette bytes and gives a PCX file of exactly `length` bytes,
// with the palette at its very end.
std::vector<uint8_t> EncodePcx(const std::vector<uint8_t>& picture,
                               const std::vector<uint8_t>& pal8, uint32_t length) {
    std::vector<uint8_t> file(128, 0);
    file[0] = 0x0A;  // manufacturer
    file[1] = 5;     // version
    file[2] = 1;     // run-length encoding
    file[3] = 8;     // bits per pixel
    // Last column and row, inclusive, low byte first: 639 is 0x027F, stored as 7F 02.
    file[8] = 639 & 0xFF, file[9] = 639 >> 8;
    file[10] = 479 & 0xFF, file[11] = 479 >> 8;
    file[12] = 72, file[14] = 72;
    file[65] = 1;  // planes
    file[66] = 640 & 0xFF, file[67] = 640 >> 8;
    file[68] = 1;
    for (int y = 0; y < 480; ++y) {
        const uint8_t* row = picture.data() + y * 640;
        for (int x = 0; x < 640;) {
            // A run stays within its row and stops at 63, the most the count's six bits hold.
            int run = 1;
            while (x + run < 640 && run < 63 && row[x + run] == row[x]) ++run;
            // Bytes from 0xC0 up read as counts, so even a single such pixel needs one: a lone C5
            // becomes C1 C5, a lone 10 stays 10, and three 10s become C3 10.
            if (run > 1 || row[x] >= 0xC0) {
                file.push_back(uint8_t(0xC0 | run));
            }
            file.push_back(row[x]);
            x += run;
        }
    }
    // 769 is the marker byte plus the palette. This check also keeps the subtraction below from
    // wrapping.
    if (file.size() + 769 > length) throw std::runtime_error("picture does not fit its block");
    file.resize(length - 769, 0);  // spare bytes: the decoder never reaches them
    file.push_back(0x0C);
    file.insert(file.end(), pal8.begin(), pal8.end());
    return file;
}

// Everything is computed from indices, so each call gives the same bytes and separate runs can be
// compared.
ArchiveParts SampleArchive() {
    ArchiveParts a;
    a.font.resize(qv7::kFontBlockBytes);
    for (int k = 0; k < 256; ++k) {
        for (int r = 0; r < 16; ++r) a.font[k * 16 + r] = uint8_t(k ^ (r * 0x11));
    }
    a.paletteBlock.resize(qv7::kPaletteBlockBytes);
    for (size_t i = 0; i < a.paletteBlock.size(); ++i) a.paletteBlock[i] = uint8_t(i * 7 + 3);
    for (int k = 0; k < 11; ++k) {
        std::vector<uint8_t> frame(qv7::kFrameBlockBytes);
        for (int y = 0; y < 200; ++y) {
            // Frame k uses the values 1 + 20k to 16 + 20k: 1 to 16 for the first, 201 to 216 for
            // the last. No two frames share a value, and none contains 0.
            for (int x = 0; x < 320; ++x)
                frame[y * 320 + x] = uint8_t(1 + k * 20 + (y + x / 40) % 16);
        }
        a.frames.push_back(frame);
    }
    // Pictures of horizontal bands and blocks: cheap to encode, distinct per row and column.
    a.title.resize(640 * 480);
    a.background.resize(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Bands 8 rows high and blocks 64 columns wide: at y = 8, x = 64 the value is 5 + 17 =
            // 22.
            a.title[y * 640 + x] = uint8_t((y / 8 * 5 + x / 64 * 17) % 256);
            a.background[y * 640 + x] = uint8_t((y * 3 + x / 5) % 256);
        }
    }
    a.titlePal8.resize(768);
    a.backgroundPal8.resize(768);
    for (int i = 0; i < 256; ++i) {
        const uint8_t t[3] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
        const uint8_t b[3] = {uint8_t(i), uint8_t(i), uint8_t(255 - i / 2)};
        for (int c = 0; c < 3; ++c) {
            a.titlePal8[3 * i + c] = t[c];
            a.backgroundPal8[3 * i + c] = b[c];
        }
    }
    return a;
}

// The parts follow one another with no header or padding, so their order and sizes alone fix each
// block's offset.
std::vector<uint8_t> BuildArchive(const ArchiveParts& a) {
    std::vector<uint8_t> out;
    out.insert(out.end(), a.font.begin(), a.font.end());
    out.insert(out.end(), a.paletteBlock.begin(), a.paletteBlock.end());
    for (const auto& f : a.frames) out.insert(out.end(), f.begin(), f.end());
    const auto title = EncodePcx(a.title, a.titlePal8, qv7::kTitleBlockBytes);
    const auto background = EncodePcx(a.background, a.backgroundPal8, qv7::kBackgroundBlockBytes);
    out.insert(out.end(), title.begin(), title.end());
    out.insert(out.end(), background.begin(), background.end());
    // Only the total is compared, so two wrong sizes that cancel out would pass.
    if (out.size() != qv7::kArchiveBytes) throw std::runtime_error("archive parts of wrong sizes");
    return out;
}

// Returns the absent tools separated by commas, or an empty string. A name with a slash is tested
// as a path, others are looked up in PATH. Under CI=true an absence also fails the test, so it
// can't go by as a mere skip.
std::string MissingTools(const std::vector<std::string>& tools) {
    std::string missing;
    for (const std::string& tool : tools) {
        const bool installed = tool.find('/') == std::string::npos
                                   ? !FindInPath(tool).empty()
                                   : access(tool.c_str(), X_OK) == 0;
        if (installed) continue;
        if (!missing.empty()) missing += ", ";
        missing += fs::path(tool).filename().string();
    }
    const char* ci = std::getenv("CI");
    if (!missing.empty() && ci && std::string(ci) == "true")
        ADD_FAILURE() << "not installed, and CI=true needs every tool: " << missing;
    return missing;
}

// The first directory holding an executable match wins; an unset PATH finds nothing.
std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (std::string rest = path ? path : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        const std::string candidate = rest.substr(0, colon) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return "";
}

FullDisk::FullDisk(const fs::path& at, const std::string& size) : at_(at) {
    fs::create_directory(at);
    // Mounting needs root. Otherwise, or if mount fails, `at` stays an ordinary directory and
    // mounted_ is false.
    mounted_ = geteuid() == 0 &&
               Run({"/bin/mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", at.string()}, "/")
                       .status == 0;
}

FullDisk::~FullDisk() {
    // The lazy unmount detaches the disk even while something still has a file open on it.
    if (mounted_) Run({"/bin/umount", "-l", at_.string()}, "/");
}

// Leaves about `room` bytes free: with 1048576 available and a room of 8192, it writes 1040384. It
// fills whatever file system holds at_, so call it only when the mount succeeded.
void FullDisk::Fill(uint64_t room) {
    struct statvfs disk;
    if (statvfs(at_.c_str(), &disk) != 0) throw std::runtime_error("statvfs failed");
    uint64_t left = uint64_t(disk.f_bavail) * disk.f_frsize;
    // The values are unsigned, so a room larger than the free space must give 0 instead of
    // wrapping.
    left = left > room ? left - room : 0;
    const int fd = open((at_ / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::vector<char> block(4096, 'x');
    while (left > 0) {
        const ssize_t n = write(fd, block.data(), std::min<uint64_t>(left, block.size()));
        // A full disk ends the filling early, without an error.
        if (n <= 0) break;
        left -= uint64_t(n);
    }
    close(fd);
}

void FullDisk::Empty() {
    // Removing an absent filler is no error, so this may come before any Fill.
    fs::remove(at_ / ".filler");
}

RunResult RunHeadless(const TempDir& dir, std::vector<std::string> args) {
    // The program's path goes first because execve takes args[0] as the file to start, without
    // searching PATH.
    args.insert(args.begin(), HeadlessPath());
    return Run(args, dir.path());
}

std::string HeadlessPath() {
    return QV7_HEADLESS;
}

fs::path SourceDir() {
    return QV7_SOURCE_DIR;
}

}  // namespace testsupport
