// End-to-end runs of qv7inv against a real X server (Xvfb, started here on a free display): the
// window at the mode set, its picture against the headless host's dumps of the same scene, keys
// typed with xdotool, closing the window and Ctrl-C, and a run with no display at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "format/data_format.h"
#include "support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::RunResult;
using testsupport::TempDir;

const std::string kCredits =
    "Code&Gfx by VRENK/Qmt\n\r"
    "See ya at Thursday 27th of june...\n\r";

// This process's environment without any way to a display, and with the "NAME=value" entries
// of `extra` in place of any it had.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> names = {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="};
    for (const std::string& e : extra) names.push_back(e.substr(0, e.find('=') + 1));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& name : names) replaced = replaced || entry.rfind(name, 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// A process running in the background, its standard output and error going to files.
class Process {
  public:
    Process(const std::vector<std::string>& argv, const fs::path& cwd,
            const std::vector<std::string>& env, const fs::path& out, const fs::path& err,
            int fd3 = -1) {
        std::vector<std::string> envCopy = env;
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (std::string& e : envCopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(open("/dev/null", O_RDONLY), 0);
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            if (fd3 >= 0) dup2(fd3, 3);
            if (chdir(cwd.c_str()) != 0) _exit(126);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
    }
    ~Process() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    void Signal(int signal) const { kill(pid_, signal); }

    // Waits for the end; false if the process still runs after `timeout`.
    bool Wait(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (!ended_) {
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                ended_ = true;
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            } else if (Clock::now() > deadline) {
                return false;
            } else {
                std::this_thread::sleep_for(5ms);
            }
        }
        return true;
    }
    int status() const { return status_; }

    // True while `signal` is still pending, not yet taken by the process.
    bool Pending(int signal) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
                if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1))) return true;
            }
        }
        return false;
    }

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

std::string Text(const fs::path& file) {
    const auto bytes = testsupport::ReadFile(file);
    return {bytes.begin(), bytes.end()};
}

// A screenshot: width x height pixels of red, green and blue.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// An XWD file of a 32-bit TrueColor window, as xwd writes it.
bool ParseXwd(const std::string& data, Image& image) {
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16 |
               uint32_t(uint8_t(data[at + 2])) << 8 | uint32_t(uint8_t(data[at + 3]));
    };
    if (data.size() < 100 || u32(4) != 7 || u32(8) != 2 || u32(44) != 32) return false;
    const uint32_t headerSize = u32(0), width = u32(16), height = u32(20);
    const bool lsbFirst = u32(28) == 0;
    const uint32_t bytesPerLine = u32(48), masks[3] = {u32(56), u32(60), u32(64)};
    const size_t pixels = size_t(headerSize) + size_t(u32(76)) * 12;
    if (data.size() < pixels + size_t(height) * bytesPerLine) return false;
    image.width = int(width);
    image.height = int(height);
    image.rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + pixels +
                               size_t(y) * bytesPerLine + x * 4;
            const uint32_t v = lsbFirst ? (p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                                        : (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
            for (int c = 0; c < 3; ++c)
                image.rgb[(size_t(y) * width + x) * 3 + c] =
                    uint8_t((v & masks[c]) >> __builtin_ctz(masks[c]));
        }
    }
    return true;
}

// A headless dump: the 307,200 visible indices and the 768 DAC bytes.
struct Dump {
    std::vector<uint8_t> bytes;
    uint8_t Colour(int x, int y, int c) const {
        const uint8_t v = bytes[307200 + bytes[size_t(y) * 640 + x] * 3 + c];
        return uint8_t(v << 2 | v >> 4);
    }
};

struct Rect {
    int x, y, w, h;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

const Rect kAnimationWindow = {299, 133, 320, 200};

// How far a screenshot is from a dump shown in `picture` (screenshot pixels) with black around
// it: the number of pixels that differ. Pixels whose centre falls within a fifth of a source
// pixel's edge are left out, so that any scale can be checked; those that remain tell nearest
// sampling from blending. Source pixels within `masked` are left out too.
int Mismatches(const Image& shot, const Dump& dump, const Rect& picture, const Rect* masked) {
    int bad = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = shot.At(x, y);
            if (!picture.Contains(x, y)) {
                bad += p[0] || p[1] || p[2];
                continue;
            }
            const double sx = (x - picture.x + 0.5) * 640 / picture.w;
            const double sy = (y - picture.y + 0.5) * 480 / picture.h;
            const double fx = sx - int(sx), fy = sy - int(sy);
            if (fx < 0.2 || fx > 0.8 || fy < 0.2 || fy > 0.8) continue;
            if (masked && masked->Contains(int(sx), int(sy))) continue;
            for (int c = 0; c < 3; ++c) {
                if (p[c] != dump.Colour(int(sx), int(sy), c)) {
                    ++bad;
                    break;
                }
            }
        }
    }
    return bad;
}

// An X server of our own on a free display number, and the tools that talk to it.
class XServer {
  public:
    // Display numbers are drawn at random from a wide range rather than taken as the first free
    // one: tests run in parallel, and a number that a server is just giving up could otherwise
    // go to the next one while clients still reach the old. -noreset: by default the server
    // resets whenever its last client leaves (each xdotool call), and turns away whoever
    // connects meanwhile.
    explicit XServer(const std::string& screen) {
        std::random_device seed;
        for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
            const std::string number = std::to_string(1000 + seed() % 30000);
            int fds[2];
            if (pipe(fds) != 0) return;
            server_ = std::make_unique<Process>(
                std::vector<std::string>{"/usr/bin/Xvfb", ":" + number, "-displayfd", "3",
                                         "-screen", "0", screen + "x24", "-nolisten", "tcp",
                                         "-noreset"},
                "/", EnvironmentWith({}), dir_ / "xvfb.out", dir_ / "xvfb.err", fds[1]);
            close(fds[1]);
            std::string ready;  // the server writes its number once it takes connections
            pollfd p = {fds[0], POLLIN, 0};
            char c = 0;
            while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') ready += c;
            close(fds[0]);
            if (ready == number) display_ = ":" + number;
        }
    }
    ~XServer() {
        wm_.reset();
        if (server_) {
            server_->Signal(SIGTERM);
            server_->Wait(5s);
        }
    }

    bool Ready() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

    // The server dies at once, as a crashed or killed X server does.
    void Kill() {
        wm_.reset();
        server_->Signal(SIGKILL);
        server_->Wait(5s);
    }

    RunResult Tool(const std::vector<std::string>& argv) const {
        return testsupport::Run(argv, dir_.path(), {"DISPLAY=" + display_});
    }

    // A window manager (openbox), for what only one can do: fullscreen, wmctrl. Both tools
    // must be installed (kWindowManagerTools); false if it did not start.
    bool StartWindowManager() {
        wm_ = std::make_unique<Process>(std::vector<std::string>{"/usr/bin/openbox"}, "/",
                                        EnvironmentWith({"DISPLAY=" + display_}), dir_ / "wm.out",
                                        dir_ / "wm.err");
        // openbox names itself (wmctrl -m) early in its start-up and lists its desktops
        // (wmctrl -d) only once its screen is set up; a window mapped before then may be lost.
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            if (Tool({"/usr/bin/wmctrl", "-m"}).status == 0 &&
                !Tool({"/usr/bin/wmctrl", "-d"}).out.empty())
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

  private:
    TempDir dir_;
    std::unique_ptr<Process> server_, wm_;
    std::string display_;
};

const std::vector<std::string> kWindowManagerTools = {"/usr/bin/openbox", "/usr/bin/wmctrl"};

// Sends WM_DELETE_WINDOW to a window, as a window manager does when its close button is pressed.
const char* const kDeleteWindowScript = R"(
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(XEvent)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
e = XEvent()
e.xclient.type = 33
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, e.xclient.window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
)";

// An info text of 60 lines, enough to scroll.
std::string InfoText() {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "Line " + std::to_string(i) + " of the party's info text\r\n";
    return text;
}

std::string AsanOptionsWithoutLeakCheck() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing =
            testsupport::MissingTools({"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xwd"});
        if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
        testsupport::WriteFile(data_ / "qv7_inv.dat",
                               testsupport::BuildArchive(testsupport::SampleArchive()));
        testsupport::WriteFile(data_ / "qv7_inf.dat", InfoText());
    }

    void StartServer(const std::string& screen = "1280x1024") {
        server_ = std::make_unique<XServer>(screen);
        ASSERT_TRUE(server_->Ready()) << "Xvfb did not start";
    }

    // Starts qv7inv with `args` in `cwd` (the data folder when none is given) and waits for its
    // window to appear. Under AddressSanitizer its leak check is off: what it finds at the end
    // of a window run is libdbus's and the X libraries', loaded by SDL.
    void Launch(const std::vector<std::string>& args = {}, const fs::path& cwd = {},
                const char* binary = QV7INV) {
        window_.clear();
        const std::string asanOptions = AsanOptionsWithoutLeakCheck();
        std::vector<std::string> argv = {binary};
        argv.insert(argv.end(), args.begin(), args.end());
        program_ = std::make_unique<Process>(
            argv, cwd.empty() ? data_.path() : cwd,
            EnvironmentWith({"DISPLAY=" + server_->display(), asanOptions}), data_ / "out.txt",
            data_ / "err.txt");
        const auto deadline = Clock::now() + 20s;
        while (window_.empty() && Clock::now() < deadline) {
            // The title names the invitation's folder.
            const RunResult r =
                server_->Tool({"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid",
                               std::to_string(program_->pid()), "--name", "^qv7inv - "});
            std::istringstream(r.out) >> window_;
            if (window_.empty()) std::this_thread::sleep_for(20ms);
        }
        ASSERT_FALSE(window_.empty()) << "no window appeared; the X server's windows:\n"
                                      << server_->Tool({"/usr/bin/xwininfo", "-root", "-tree"}).out
                                      << "stderr: " << Text(data_ / "err.txt");
    }

    // Launches qv7inv-trace, whose events TraceSoFar reads.
    void LaunchTraced() { Launch({}, {}, QV7INV_TRACE); }

    // The run's standard error so far: qv7inv-trace's events without their times ("key 80 1"),
    // and apart from them the lines the host writes itself.
    struct TraceLines {
        std::vector<std::string> events;
        std::string other;
        // The events that are `event` or begin with it and a space ("key 80" for "key 80 1").
        size_t Count(const std::string& event) const {
            return size_t(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
                return e.rfind(event, 0) == 0 &&
                       (e.size() == event.size() || e[event.size()] == ' ');
            }));
        }
    };
    TraceLines TraceSoFar() const {
        TraceLines trace;
        std::istringstream in(Text(data_ / "err.txt"));
        for (std::string line; std::getline(in, line);) {
            const size_t space = line.find(' ');
            const bool timed = space != std::string::npos && space > 0 &&
                               line.find_first_not_of("0123456789") == space;
            if (timed) {
                trace.events.push_back(line.substr(space + 1));
            } else {
                trace.other += line + "\n";
            }
        }
        return trace;
    }
    // Waits up to `limit` for the trace to hold what `done` looks for; the trace then.
    template <typename Done>
    TraceLines TracedEventually(Done done, std::chrono::seconds limit = 20s) const {
        const auto deadline = Clock::now() + limit;
        TraceLines trace = TraceSoFar();
        while (!done(trace) && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            trace = TraceSoFar();
        }
        return trace;
    }

    // Weston as a window of the test's X server (it gives the compositor a keyboard and a
    // pointer), and the traced host on it, once it has presented a picture.
    void LaunchOnWeston(const TempDir& runtime, std::unique_ptr<Process>& weston,
                        std::unique_ptr<Process>& program) {
        fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        const std::string runtimeDir = "XDG_RUNTIME_DIR=" + runtime.path().string();
        weston = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/weston", "--backend=x11-backend.so", "--use-pixman",
                                     "--no-config", "--socket=qv7-wayland", "--idle-time=0"},
            "/", EnvironmentWith({"DISPLAY=" + server_->display(), runtimeDir}),
            runtime / "weston.out", runtime / "weston.err");
        const auto deadline = Clock::now() + 20s;
        while (!fs::exists(runtime / "qv7-wayland") && Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(fs::exists(runtime / "qv7-wayland")) << Text(runtime / "weston.err");
        program = std::make_unique<Process>(
            std::vector<std::string>{QV7INV_TRACE}, data_.path(),
            EnvironmentWith({runtimeDir, "WAYLAND_DISPLAY=qv7-wayland", "SDL_VIDEODRIVER=wayland",
                             AsanOptionsWithoutLeakCheck()}),
            data_ / "out.txt", data_ / "err.txt");
        auto presented = [&] {
            return fs::exists(data_ / "err.txt") &&
                   Text(data_ / "err.txt").find(" present ") != std::string::npos;
        };
        while (!presented() && Clock::now() < deadline + 20s && !program->Wait(20ms)) {
        }
        ASSERT_TRUE(presented()) << "nothing was presented";
    }

    std::string WindowName() const {
        std::string name = server_->Tool({"/usr/bin/xdotool", "getwindowname", window_}).out;
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    // Waits up to 10 seconds for the window's name to be `name`.
    bool NamedEventually(const std::string& name) const {
        const auto deadline = Clock::now() + 10s;
        while (WindowName() != name && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
        return WindowName() == name;
    }

    Rect ClientArea() const {
        const RunResult r =
            server_->Tool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window_});
        Rect area = {0, 0, 0, 0};
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("WIDTH=", 0) == 0) area.w = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) area.h = std::stoi(line.substr(7));
        }
        return area;
    }

    Image Screenshot() const {
        Image image;
        ParseXwd(server_->Tool({"/usr/bin/xwd", "-silent", "-id", window_}).out, image);
        return image;
    }

    static std::string DumpName(int n) {
        std::string name = "scene";
        name += std::to_string(n);
        name += ".dump";
        return name;
    }

    // The headless host's pictures at the retraces `at` (ascending) after the keys `keys`.
    std::vector<Dump> HeadlessDumps(const std::string& keys, const std::vector<int>& at) const {
        const int last = at.back();
        const std::string escs =
            std::to_string(last + 1) + ":Esc," + std::to_string(last + 30) + ":Esc";
        std::vector<std::string> args = {testsupport::HeadlessPath(), "--keys",
                                         keys.empty() ? escs : keys + "," + escs};
        for (int n : at) {
            args.push_back("--dump");
            args.push_back(std::to_string(n) + ":" + DumpName(n));
        }
        const RunResult r = testsupport::Run(args, data_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<Dump> dumps;
        for (int n : at) dumps.push_back({testsupport::ReadFile(data_ / DumpName(n))});
        return dumps;
    }
    Dump HeadlessDump(const std::string& keys, int at) const {
        return HeadlessDumps(keys, {at})[0];
    }

    // Takes screenshots until one shows `dump` (the whole client area being the picture), or
    // 20 seconds have passed; the mismatches of the last one.
    int ShowsEventually(const Dump& dump, const Rect* masked) const {
        int bad = -1;
        const auto deadline = Clock::now() + 20s;
        do {
            const Image shot = Screenshot();
            if (shot.width == 0) continue;
            bad = Mismatches(shot, dump, {0, 0, shot.width, shot.height}, masked);
            if (bad == 0) break;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < deadline);
        return bad;
    }

    void Keys(const std::vector<std::string>& keys) const {
        server_->Tool({"/usr/bin/xdotool", "windowfocus", "--sync", window_});
        std::vector<std::string> args = {"/usr/bin/xdotool", "key", "--delay", "60"};
        args.insert(args.end(), keys.begin(), keys.end());
        server_->Tool(args);
    }

    // Presses Esc every quarter of a second until the run ends (the intro drops the keys that
    // wait when it ends, so one press may not be enough to end the viewer too); its status.
    int EndWithEsc() {
        const auto deadline = Clock::now() + 20s;
        while (!program_->Wait(250ms) && Clock::now() < deadline) Keys({"Escape"});
        return Finish();
    }

    // Waits for the run to end; its status.
    int Finish() {
        if (!program_->Wait(30s)) return -1;
        out_ = Text(data_ / "out.txt");
        err_ = Text(data_ / "err.txt");
        return program_->status();
    }

    bool WindowGone() const {
        return server_
            ->Tool({"/usr/bin/xdotool", "search", "--pid", std::to_string(program_->pid())})
            .out.empty();
    }

    // The headless host's screenshots of the retraces `at` after the keys `keys`, as files.
    std::vector<std::vector<uint8_t>> HeadlessShots(const std::string& keys,
                                                    const std::vector<int>& at) const {
        const std::string escs =
            std::to_string(at.back() + 1) + ":Esc," + std::to_string(at.back() + 30) + ":Esc";
        std::vector<std::string> args = {testsupport::HeadlessPath(), "--keys",
                                         keys.empty() ? escs : keys + "," + escs};
        for (int n : at) {
            args.push_back("--shot");
            args.push_back(std::to_string(n) + ":shot" + std::to_string(n) + ".png");
        }
        const RunResult r = testsupport::Run(args, data_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::vector<uint8_t>> shots;
        for (int n : at) {
            const fs::path file = data_ / ("shot" + std::to_string(n) + ".png");
            shots.push_back(testsupport::ReadFile(file));
            fs::remove(file);
        }
        return shots;
    }

    TempDir data_;
    std::unique_ptr<XServer> server_;
    std::unique_ptr<Process> program_;
    std::string window_;
    std::string out_, err_;
};

TEST_F(WindowTest, OpensAtTheLargestIntegerScaleThatFitsTheDesktop) {
    struct Case {
        const char* screen;
        int width, height;
    };
    const Case cases[] = {{"800x600", 640, 480},
                          {"1280x1024", 1280, 960},
                          {"1900x1440", 1280, 960},
                          {"2000x1500", 1920, 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        StartServer(c.screen);
        window_.clear();
        Launch();
        const Rect area = ClientArea();
        EXPECT_EQ(area.w, c.width);
        EXPECT_EQ(area.h, c.height);
        EXPECT_EQ(EndWithEsc(), 0);
        EXPECT_EQ(out_, kCredits);
    }
}

TEST_F(WindowTest, ShowsTheTitlePictureAsTheHeadlessHostDoes) {
    const Dump title = HeadlessDump("", 120);
    StartServer();
    Launch();
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_EQ(out_, kCredits);
}

TEST_F(WindowTest, AKeyEndsTheIntroScrollKeysMoveTheTextAndEscEnds) {
    const Dump viewer = HeadlessDump("60:Space", 200);
    const Dump scrolled = HeadlessDump("60:Space,200:Down,210:Down,220:PgDn,230:Up", 300);
    ASSERT_NE(viewer.bytes, scrolled.bytes);
    StartServer();
    Launch();
    Keys({"space"});
    EXPECT_EQ(ShowsEventually(viewer, nullptr), 0);
    Keys({"Down", "Down", "Page_Down", "Up"});
    EXPECT_EQ(ShowsEventually(scrolled, nullptr), 0);
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
    EXPECT_EQ(err_, "");
    EXPECT_TRUE(WindowGone());
}

// Down is held until the program has had four of it (the X server repeats after 660 ms, 25
// times a second), then let go; a key the viewer ignores follows, so that once the trace shows
// it every Down before it is in. The text has moved one step for each Down the program took,
// as on the headless host with as many presses.
TEST_F(WindowTest, HoldingAKeyRepeatsItAsTypematicDoes) {
    // The trace's "key SCAN TYPED": Down (50h) taken into the BIOS buffer, and A (1Eh).
    const std::string kDownTaken = "key 80 1", kA = "key 30";
    const Dump viewer = HeadlessDump("60:Space", 195);
    StartServer();
    LaunchTraced();
    Keys({"space"});
    ASSERT_EQ(ShowsEventually(viewer, nullptr), 0);
    server_->Tool({"/usr/bin/xdotool", "keydown", "Down"});
    const size_t held = TracedEventually([&](const TraceLines& t) {
                            return t.Count(kDownTaken) >= 4;
                        }).Count(kDownTaken);
    server_->Tool({"/usr/bin/xdotool", "keyup", "Down"});
    ASSERT_GE(held, 4u) << "a held key repeats";
    Keys({"a"});
    const TraceLines trace = TracedEventually([&](const TraceLines& t) { return t.Count(kA) > 0; });
    ASSERT_EQ(trace.Count(kA), 1u);
    const int downs = int(trace.Count(kDownTaken));
    std::string keys = "60:Space";
    for (int k = 1; k <= downs; ++k) {
        keys += ',';
        keys += std::to_string(190 + 10 * k);
        keys += ":Down";
    }
    EXPECT_EQ(ShowsEventually(HeadlessDump(keys, 195 + 10 * downs), nullptr), 0)
        << "one step for each of the " << downs << " Downs";
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
}

TEST_F(WindowTest, ResizedTheWindowKeepsTheAspectWithBlackBordersAndSharpPixels) {
    const Dump viewer = HeadlessDump("60:Space", 200);
    StartServer();
    Launch();
    Keys({"space"});
    ASSERT_EQ(ShowsEventually(viewer, nullptr), 0);
    struct Case {
        int width, height;
        Rect picture;
    };
    const Case cases[] = {{1000, 500, {167, 0, 666, 500}}, {700, 900, {0, 187, 700, 525}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        server_->Tool({"/usr/bin/xdotool", "windowsize", "--sync", window_, std::to_string(c.width),
                       std::to_string(c.height)});
        int bad = -1;
        for (int tries = 0; tries < 100 && bad != 0; ++tries) {
            std::this_thread::sleep_for(50ms);
            const Image shot = Screenshot();
            if (shot.width == c.width && shot.height == c.height)
                bad = Mismatches(shot, viewer, c.picture, nullptr);
        }
        EXPECT_EQ(bad, 0);
    }
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
}

TEST_F(WindowTest, F11AndAltEnterToggleFullscreenWithoutReachingTheProgram) {
    const Dump title = HeadlessDump("", 120);
    if (const std::string missing = testsupport::MissingTools(kWindowManagerTools);
        !missing.empty())
        GTEST_SKIP() << "fullscreen needs a window manager, not installed: " << missing;
    StartServer("1600x1024");
    ASSERT_TRUE(server_->StartWindowManager()) << "openbox did not start";
    Launch();
    ASSERT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    Keys({"F11"});
    int bad = -1;
    for (int tries = 0; tries < 100 && bad != 0; ++tries) {
        std::this_thread::sleep_for(50ms);
        const Image shot = Screenshot();
        if (shot.width == 1600 && shot.height == 1024)
            bad = Mismatches(shot, title, {117, 0, 1365, 1024}, &kAnimationWindow);
    }
    EXPECT_EQ(bad, 0) << "the fullscreen picture, 4:3 between black borders";
    Keys({"alt+Return"});
    for (int tries = 0; tries < 100 && ClientArea().w != 1280; ++tries)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ClientArea().w, 1280);
    EXPECT_EQ(ClientArea().h, 960);
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0) << "still the intro";
    EXPECT_EQ(EndWithEsc(), 0);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunThroughItsTeardown) {
    struct Case {
        const char* how;
        bool needsWindowManager;
    };
    const Case cases[] = {
        {"xdotool windowclose", false}, {"WM_DELETE_WINDOW", false}, {"wmctrl -c", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.needsWindowManager) {
            const std::string missing = testsupport::MissingTools(kWindowManagerTools);
            if (!missing.empty()) {
                std::cout << "skipped " << c.how << ", not installed: " << missing << "\n";
                continue;
            }
        }
        StartServer();
        if (c.needsWindowManager) {
            ASSERT_TRUE(server_->StartWindowManager()) << "openbox did not start";
        }
        window_.clear();
        Launch();
        const std::string how = c.how;
        if (how == "xdotool windowclose") {
            server_->Tool({"/usr/bin/xdotool", "windowclose", window_});
        } else if (how == "WM_DELETE_WINDOW") {
            server_->Tool({"/usr/bin/python3", "-c", kDeleteWindowScript, window_});
        } else {
            server_->Tool({"/usr/bin/wmctrl", "-i", "-c", window_});
        }
        EXPECT_EQ(Finish(), 0);
        EXPECT_EQ(out_, kCredits);
        EXPECT_EQ(err_, "");
    }
}

// The X server killed under the window, at several moments of a run: the host ends at once with
// one line and its own status (no spin in SDL, no crash, no pretended text-mode ending).
TEST_F(WindowTest, TheWindowEndsWhenItsXServerGoes) {
    const char* const moments[] = {"intro", "viewer", "paused", "intro", "viewer", "paused"};
    for (int i = 0; i < 6; ++i) {
        const std::string moment = moments[i];
        SCOPED_TRACE(moment);
        StartServer();
        Launch();
        const std::string name = WindowName();
        if (moment == "viewer") Keys({"space"});
        if (moment == "paused") {
            Keys({"Pause"});
            ASSERT_TRUE(NamedEventually(name + " (paused: Pause goes on)"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 150 * i));
        const auto killed = Clock::now();
        server_->Kill();
        ASSERT_TRUE(program_->Wait(10s)) << "still running after its X server went";
        std::cout
            << moment << ": ended "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count()
            << " ms after the X server was killed\n";
        EXPECT_EQ(Finish(), 74);
        EXPECT_EQ(err_, "qv7inv: the display went away\n");
        EXPECT_EQ(out_, "");
    }
}

TEST_F(WindowTest, AFolderArgumentShowsThatFoldersInvitationWhateverTheCaseOfItsNames) {
    const Dump title = HeadlessDump("", 120);
    const Dump viewer = HeadlessDump("60:Space", 200);
    const fs::path party = data_ / "Party96";
    fs::create_directory(party);
    fs::rename(data_ / "qv7_inv.dat", party / "QV7_INV.DAT");
    fs::rename(data_ / "qv7_inf.dat", party / "Qv7_Inf.Dat");
    TempDir elsewhere;
    StartServer();
    Launch({party.string()}, elsewhere.path());
    EXPECT_EQ(WindowName(), "qv7inv - Party96");
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    Keys({"space"});
    EXPECT_EQ(ShowsEventually(viewer, nullptr), 0) << "the info text was found";
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
    EXPECT_EQ(err_, "");
}

// The organiser's farewell beside the other two files replaces the credit lines, byte for byte.
TEST_F(WindowTest, TheOrganisersFarewellReplacesTheCreditLines) {
    testsupport::WriteFile(data_ / "QV7_END.DAT",
                           std::string("Tsch\x81ss!\r\nSee you in 2027\r\n"));
    StartServer();
    Launch();
    Keys({"space"});
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_EQ(out_, "Tsch\x81ss!\n\rSee you in 2027\n\r");
}

TEST_F(WindowTest, AFolderNamedLikeTheArchiveIsNoArchiveAndTheRunSaysWhereItLooked) {
    TempDir empty;
    fs::create_directory(empty / "qv7_inv.dat");
    StartServer();
    Process program(
        {QV7INV}, empty.path(),
        EnvironmentWith({"DISPLAY=" + server_->display(), AsanOptionsWithoutLeakCheck()}),
        data_ / "out.txt", data_ / "err.txt");
    ASSERT_TRUE(program.Wait(30s));
    EXPECT_EQ(program.status(), 0);
    EXPECT_EQ(Text(data_ / "out.txt"), "");
    EXPECT_EQ(Text(data_ / "err.txt"),
              "qv7inv: no qv7_inv.dat in " + fs::canonical(empty.path()).string() + "\n");
}

// The PC's memory is the host's to choose: a text whose bitmap a 2 MB PC cannot hold ends the
// viewer with its own message, while the same run on the default 64 MB shows it.
TEST_F(WindowTest, MemoryOptionSetsThePcsExtendedMemory) {
    testsupport::WriteFile(data_ / "qv7_inf.dat", std::string(145, '\r'));
    StartServer();
    Launch({"--memory", "2"});
    Keys({"space"});
    EXPECT_EQ(Finish(), 5);
    EXPECT_EQ(out_, "ERROR : Not enough memory (3)...\n\r");
    Launch();
    Keys({"space"});
    Keys({"Escape"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
}

// Pause freezes the intro (its animation stands still) and never reaches the program (which
// would end the intro); Ctrl+F5 writes what the window shows as the headless host writes it.
TEST_F(WindowTest, PauseHoldsThePictureAndCtrlF5WritesItAsTheHeadlessHostDoes) {
    const Dump title = HeadlessDump("", 120);
    std::vector<int> at;  // every retrace of a whole loop of the animation
    for (int n = 121; n <= 150; ++n) at.push_back(n);
    const std::vector<std::vector<uint8_t>> shots = HeadlessShots("", at);
    StartServer();
    LaunchTraced();
    const std::string name = WindowName();
    ASSERT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    Keys({"Pause"});
    ASSERT_TRUE(NamedEventually(name + " (paused: Pause goes on)"));
    const Image held = Screenshot();

    Keys({"ctrl+F5"});
    const std::string shot = (fs::canonical(data_.path()) / "qv7inv-001.png").string();
    EXPECT_EQ(TracedEventually([](const TraceLines& t) { return !t.other.empty(); }).other,
              "qv7inv: screenshot " + shot + "\n");
    const std::vector<uint8_t> png = testsupport::ReadFile(shot);
    EXPECT_NE(std::find(shots.begin(), shots.end(), png), shots.end())
        << "the screenshot is none of the headless host's screenshots of the animation";
    EXPECT_EQ(Screenshot().rgb, held.rgb);

    Keys({"Pause"});
    EXPECT_TRUE(NamedEventually(name));
    // The program's clock stood still: no retrace from the pause to its end.
    const std::vector<std::string> events =
        TracedEventually([](const TraceLines& t) {
            return std::count(t.events.begin(), t.events.end(), "resumed 0 0") > 0;
        }).events;
    const auto paused = std::find(events.begin(), events.end(), "paused 0 0");
    const auto resumed = std::find(paused, events.end(), "resumed 0 0");
    ASSERT_NE(resumed, events.end());
    EXPECT_EQ(std::find_if(paused, resumed,
                           [](const std::string& e) { return e.rfind("retrace ", 0) == 0; }),
              resumed)
        << "a retrace while paused";
    bool moved = false;
    for (int tries = 0; tries < 100 && !moved; ++tries) {
        std::this_thread::sleep_for(50ms);
        moved = Screenshot().rgb != held.rgb;
    }
    EXPECT_TRUE(moved) << "the animation did not go on";
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0) << "still the intro";
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_EQ(out_, kCredits);
}

// An iconified window holds the clock as Pause does: two screenshots a second apart while it is
// hidden (Ctrl+F5, sent to the window itself) show the same frame of the headless host's
// animation, no retrace comes until it shows again, and then the intro goes on.
TEST_F(WindowTest, AnIconifiedWindowHoldsTheClockAndTheIntroGoesOnWhenItShows) {
    const std::string missing = testsupport::MissingTools(kWindowManagerTools);
    if (!missing.empty())
        GTEST_SKIP() << "iconifying needs a window manager, not installed: " << missing;
    const Dump title = HeadlessDump("", 120);
    std::vector<int> at;  // every retrace of a whole loop of the animation
    for (int n = 121; n <= 150; ++n) at.push_back(n);
    const std::vector<std::vector<uint8_t>> shots = HeadlessShots("", at);
    StartServer("1600x1200");  // a 2x window with its frame
    ASSERT_TRUE(server_->StartWindowManager()) << "openbox did not start";
    LaunchTraced();
    ASSERT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    server_->Tool({"/usr/bin/xdotool", "windowminimize", "--sync", window_});
    ASSERT_EQ(
        TracedEventually([](const TraceLines& t) { return t.Count("hidden") > 0; }).Count("hidden"),
        1u);

    const fs::path folder = fs::canonical(data_.path());
    std::vector<std::vector<uint8_t>> held;
    for (const char* name : {"qv7inv-001.png", "qv7inv-002.png"}) {
        if (!held.empty()) std::this_thread::sleep_for(1s);
        server_->Tool({"/usr/bin/xdotool", "key", "--window", window_, "ctrl+F5"});
        const std::string line = "qv7inv: screenshot " + (folder / name).string() + "\n";
        EXPECT_NE(TracedEventually([&](const TraceLines& t) {
                      return t.other.find(line) != std::string::npos;
                  }).other.find(line),
                  std::string::npos);
        held.push_back(testsupport::ReadFile(folder / name));
    }
    EXPECT_EQ(held[0], held[1]) << "the picture moved while nobody saw the window";
    EXPECT_NE(std::find(shots.begin(), shots.end(), held[0]), shots.end())
        << "the screenshot is none of the headless host's screenshots of the animation";

    server_->Tool({"/usr/bin/xdotool", "windowactivate", "--sync", window_});
    const std::vector<std::string> events =
        TracedEventually([](const TraceLines& t) {
            const auto shown = std::find(t.events.begin(), t.events.end(), "shown 0 0");
            return std::find_if(shown, t.events.end(), [](const std::string& e) {
                       return e.rfind("retrace ", 0) == 0;
                   }) != t.events.end();
        }).events;
    const auto hidden = std::find(events.begin(), events.end(), "hidden 0 0");
    const auto shown = std::find(hidden, events.end(), "shown 0 0");
    ASSERT_NE(shown, events.end());
    const auto isRetrace = [](const std::string& e) { return e.rfind("retrace ", 0) == 0; };
    EXPECT_EQ(std::find_if(hidden, shown, isRetrace), shown) << "a retrace while hidden";
    // The retrace after the hold is the one after the last before it: the clock stood still.
    const auto before = std::find_if(std::make_reverse_iterator(hidden), events.rend(), isRetrace);
    const auto after = std::find_if(shown, events.end(), isRetrace);
    ASSERT_NE(before, events.rend());
    ASSERT_NE(after, events.end());
    const auto number = [](const std::string& e) { return std::stoull(e.substr(8)); };
    EXPECT_EQ(number(*after), number(*before) + 1);
    const Image still = Screenshot();
    bool moved = false;
    for (int tries = 0; tries < 100 && !moved; ++tries) {
        std::this_thread::sleep_for(50ms);
        moved = Screenshot().rgb != still.rgb;
    }
    EXPECT_TRUE(moved) << "the animation did not go on";
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0) << "still the intro";
    EXPECT_EQ(EndWithEsc(), 0);
    EXPECT_EQ(out_, kCredits);
}

TEST_F(WindowTest, CtrlCEndsTheRunThroughItsTeardown) {
    StartServer();
    Launch();
    program_->Signal(SIGINT);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits);
}

TEST_F(WindowTest, ASecondCtrlCEndsTheProcessAtOnceWithStatus130) {
    StartServer();
    Launch();
    program_->Signal(SIGINT);
    while (program_->Pending(SIGINT)) std::this_thread::sleep_for(1ms);
    program_->Signal(SIGINT);
    EXPECT_EQ(Finish(), 130);
    EXPECT_EQ(out_, "");
}

// Under Wayland, in weston. Debian's SDL (2.26) crashes in SDL_Init on a compositor without a
// seat, as headless weston is, so weston runs as a window of the test's X server, which gives it
// a keyboard and a pointer.
TEST_F(WindowTest, OpensUnderWaylandAndEndsOnCtrlCThroughItsTeardown) {
    if (const std::string missing = testsupport::MissingTools({"/usr/bin/weston"});
        !missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
    StartServer();
    TempDir runtime;
    std::unique_ptr<Process> weston, program;
    ASSERT_NO_FATAL_FAILURE(LaunchOnWeston(runtime, weston, program));
    program->Signal(SIGINT);
    ASSERT_TRUE(program->Wait(30s));
    EXPECT_EQ(program->status(), 0);
    EXPECT_EQ(Text(data_ / "out.txt"), kCredits);
    weston->Signal(SIGTERM);
    weston->Wait(10s);
}

// The compositor killed under the window: as with an X server, the run ends at once, one line.
TEST_F(WindowTest, TheWindowEndsWhenItsWaylandCompositorGoes) {
    if (const std::string missing = testsupport::MissingTools({"/usr/bin/weston"});
        !missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
    StartServer();
    TempDir runtime;
    std::unique_ptr<Process> weston, program;
    ASSERT_NO_FATAL_FAILURE(LaunchOnWeston(runtime, weston, program));
    weston->Signal(SIGKILL);
    ASSERT_TRUE(program->Wait(10s)) << "still running after its compositor went";
    EXPECT_EQ(program->status(), 74);
    EXPECT_EQ(Text(data_ / "out.txt"), "");
    const std::string err = Text(data_ / "err.txt");
    EXPECT_NE(err.find("qv7inv: the display went away\n"), std::string::npos) << err;
}

TEST_F(WindowTest, TheCommandLineTakesOneFolderAndHelp) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outStart, err;
    };
    const Case cases[] = {
        {{"--help"},
         0,
         "Usage: qv7inv [--memory MB] [--show [--intro SECONDS] [--step SECONDS]] [FOLDER]\n",
         ""},
        {{"--memory", "0"}, 64, "", "qv7inv: --memory wants megabytes from 1 to 4095, not '0'\n"},
        {{"--show", "--step", "0"},
         64,
         "",
         "qv7inv: --step wants seconds above 0, up to 3600, not '0'\n"},
        {{"--show", "--intro", "1e3"},
         64,
         "",
         "qv7inv: --intro wants seconds from 0 to 3600, not '1e3'\n"},
        {{"--intro", "2"}, 64, "", "qv7inv: --intro and --step time a show: they go with --show\n"},
        {{"--fast"}, 64, "", "qv7inv: no option --fast (qv7inv --help says what it takes)\n"},
        {{"a", "b"},
         64,
         "",
         "qv7inv: one folder only, not also b (qv7inv --help says what it takes)\n"},
        {{"no such folder"},
         66,
         "",
         "qv7inv: cannot enter the folder no such folder: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> argv = {QV7INV};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = testsupport::Run(argv, data_.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(WindowTest, WithoutAnyDisplayItSaysSoInOneLine) {
    TempDir runtime;  // no Wayland socket in it
    Process program({QV7INV}, data_.path(),
                    EnvironmentWith({"XDG_RUNTIME_DIR=" + runtime.path().string()}),
                    data_ / "out.txt", data_ / "err.txt");
    ASSERT_TRUE(program.Wait(30s));
    EXPECT_EQ(program.status(), 69);
    EXPECT_EQ(Text(data_ / "out.txt"), "");
    EXPECT_EQ(Text(data_ / "err.txt"),
              "qv7inv: no display to open a window on (neither X11 nor Wayland answered)\n");
}

}  // namespace

// The times of the trace's `event` lines ("show 57" for "NS show 57 0"), in seconds.
std::vector<double> EventTimes(const std::string& trace, const std::string& event) {
    std::vector<double> times;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos &&
            line.compare(space + 1, event.size() + 1, event + " ") == 0)
            times.push_back(double(std::stoull(line.substr(0, space))) / 1e9);
    }
    return times;
}

// A show of the default demo with nobody at the keyboard: its title, Space after the intro's two
// seconds, Down every half second until a step changes nothing (the scroll bound), the end of
// the text held, Esc, and the title again in the same fullscreen window; the credits once per
// run that ended; closing the window ends the show after the run's teardown.
TEST_F(WindowTest, AShowRunsTheDemoByItselfAgainAndAgainInOneWindow) {
    for (const char* name : {"qv7_inv.dat", "qv7_inf.dat"})
        fs::copy_file(fs::path(QV7_DEMO_DIR) / name, data_ / name,
                      fs::copy_options::overwrite_existing);
    // The Downs that move the text, as the viewer's bound allows them, and one that does not.
    const std::string info = Text(data_ / "qv7_inf.dat");
    const int64_t textSize = std::count(info.begin(), info.end(), '\r') * qv7::kTextBytesPerReturn;
    const int moves =
        int((textSize - qv7::kScrollForwardBound + qv7::kScrollStep - 1) / qv7::kScrollStep);
    ASSERT_GT(moves, 3);
    std::string keys = "60:Space";
    for (int k = 1; k <= moves; ++k) {
        keys += ',';
        keys += std::to_string(200 + 10 * k);
        keys += ":Down";
    }
    const Dump title = HeadlessDump("", 120);
    const Dump end = HeadlessDump(keys, 210 + 10 * moves);

    StartServer("1280x960");  // fullscreen is the picture at twice its size, no borders
    Launch({"--show", "--intro", "2", "--step", "0.5"}, {}, QV7INV_TRACE);
    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0);
    const std::string kSpace = "show 57", kDown = "show 80", kEsc = "show 1";
    TraceLines trace =
        TracedEventually([&](const TraceLines& t) { return t.Count(kDown) == size_t(moves); }, 60s);
    EXPECT_EQ(trace.Count(kSpace), 1u);
    EXPECT_EQ(trace.Count("key"), 0u) << "no key was pressed";
    EXPECT_EQ(ShowsEventually(end, nullptr), 0) << "the end of the text, held";
    trace = TracedEventually([&](const TraceLines& t) { return t.Count(kEsc) == 1; }, 60s);
    EXPECT_EQ(trace.Count(kDown), size_t(moves) + 1) << "one more Down, which changed nothing";
    const std::string timed = Text(data_ / "err.txt");
    const std::vector<double> opened = EventTimes(timed, "window"),
                              spaces = EventTimes(timed, kSpace), downs = EventTimes(timed, kDown),
                              escs = EventTimes(timed, kEsc);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(downs.size(), size_t(moves) + 1);
    EXPECT_GE(spaces[0] - opened[0], 1.9) << "the intro runs its two seconds";
    EXPECT_GE(downs[0] - spaces[0], 0.45);
    for (size_t k = 1; k < downs.size(); ++k) EXPECT_GE(downs[k] - downs[k - 1], 0.45);
    EXPECT_GE(escs[0] - downs.back(), 4.9) << "the end is held five seconds";

    EXPECT_EQ(ShowsEventually(title, &kAnimationWindow), 0) << "the next run's title";
    trace = TracedEventually([&](const TraceLines& t) { return t.Count(kSpace) == 2; });
    EXPECT_EQ(Text(data_ / "out.txt"), kCredits) << "the first run's credits, as it ended";
    EXPECT_EQ(trace.Count("window"), 1u);
    EXPECT_EQ(trace.Count("closed"), 0u) << "the window is kept across runs";
    server_->Tool({"/usr/bin/xdotool", "windowclose", window_});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(out_, kCredits + kCredits);
    EXPECT_EQ(TraceSoFar().Count("closed"), 1u);
}

// Ctrl+Q and Ctrl-C end a show during its intro, through the run's teardown, with no new run.
TEST_F(WindowTest, CtrlQAndCtrlCEndAShowAfterTheRunsTeardown) {
    for (const bool ctrlQ : {true, false}) {
        SCOPED_TRACE(ctrlQ ? "Ctrl+Q" : "Ctrl-C");
        StartServer();
        Launch({"--show"}, {}, QV7INV_TRACE);
        TracedEventually([&](const TraceLines& t) { return t.Count("present") > 0; });
        if (ctrlQ) {
            Keys({"ctrl+q"});
        } else {
            program_->Signal(SIGINT);
        }
        EXPECT_EQ(Finish(), 0);
        EXPECT_EQ(out_, kCredits);
        const TraceLines trace = TraceSoFar();
        EXPECT_EQ(trace.Count("key"), 0u) << "Ctrl+Q is the show's, not the program's";
        EXPECT_EQ(trace.Count("show"), 0u);
        EXPECT_EQ(trace.Count("window"), 1u);
    }
}

// A run that ends with an error ends the show with its status and message: a damaged archive.
TEST_F(WindowTest, ADamagedArchiveEndsAShowWithItsStatusAndMessage) {
    std::vector<uint8_t> archive = testsupport::BuildArchive(testsupport::SampleArchive());
    archive.resize(archive.size() / 2);
    testsupport::WriteFile(data_ / "qv7_inv.dat", archive);
    const RunResult alone = testsupport::Run({testsupport::HeadlessPath()}, data_.path());
    ASSERT_EQ(alone.status, 7);
    StartServer();
    Process program(
        {QV7INV_TRACE, "--show", "--intro", "1"}, data_.path(),
        EnvironmentWith({"DISPLAY=" + server_->display(), AsanOptionsWithoutLeakCheck()}),
        data_ / "out.txt", data_ / "err.txt");
    ASSERT_TRUE(program.Wait(30s));
    EXPECT_EQ(program.status(), 7);
    EXPECT_EQ(Text(data_ / "out.txt"), alone.out);
    EXPECT_LE(TraceSoFar().Count("window"), 1u) << "no second run";
}
