// The X server of the window tests: Xvfb on a free display with a window manager, processes
// run in the background, screenshots of windows (xwd) and their comparison with the headless
// host's dumps, for the Linux window and the Windows one under Wine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace xtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::RunResult;
using testsupport::TempDir;

// This process's environment without any way to a display, and with the "NAME=value" entries
// of `extra` in place of any it had.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra);

// A process running in the background, its standard output and error going to files, its
// standard input /dev/null or `in`, and `fd3` its descriptor 3 where given.
class Process {
  public:
    Process(const std::vector<std::string>& argv, const fs::path& cwd,
            const std::vector<std::string>& env, const fs::path& out, const fs::path& err,
            int fd3 = -1, int in = -1) {
        std::vector<std::string> envCopy = env;
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (std::string& e : envCopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        // The output files are made empty before the constructor returns, so a file left by an
        // earlier process is never taken for this one's.
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in >= 0 ? in : open("/dev/null", O_RDONLY), 0);
            dup2(outFd, 1);
            dup2(errFd, 2);
            if (fd3 >= 0) dup2(fd3, 3);
            if (chdir(cwd.c_str()) != 0) _exit(126);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        close(outFd);
        close(errFd);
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

std::string Text(const fs::path& file);

// A screenshot: width x height pixels of red, green and blue.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// An XWD file of a 32-bit TrueColor window, as xwd writes it.
bool ParseXwd(const std::string& data, Image& image);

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

// The pictures at the retraces `at` (ascending) of the headless host `headless` (its command)
// run in `dir` with the keys `keys`, then Esc.
std::vector<Dump> HeadlessDumps(const std::vector<std::string>& headless, const fs::path& dir,
                                const std::string& keys, const std::vector<int>& at);

const Rect kAnimationWindow = {299, 133, 320, 200};

// How far a screenshot is from a dump shown in `picture` (screenshot pixels) with black around
// it: the number of pixels that differ. Pixels whose centre falls within a fifth of a source
// pixel's edge are left out, so that any scale can be checked; those that remain tell nearest
// sampling from blending. Source pixels within `masked` are left out too.
int Mismatches(const Image& shot, const Dump& dump, const Rect& picture, const Rect* masked);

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

    // The server dies at once, as a crashed or killed X server does.
    void Kill() {
        wm_.reset();
        server_->Signal(SIGKILL);
        server_->Wait(5s);
    }
    const std::string& display() const { return display_; }

    RunResult Tool(const std::vector<std::string>& argv) const {
        return testsupport::Run(argv, dir_.path(), {"DISPLAY=" + display_});
    }

    std::string WindowName(const std::string& window) const {
        std::string name = Tool({"/usr/bin/xdotool", "getwindowname", window}).out;
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    // Waits up to 10 seconds for `window`'s name to be `name`.
    bool NamedEventually(const std::string& window, const std::string& name) const {
        const auto deadline = Clock::now() + 10s;
        while (WindowName(window) != name && Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return WindowName(window) == name;
    }

    // What `window` shows now; an empty image when it cannot be taken.
    Image Screenshot(const std::string& window) const {
        Image image;
        ParseXwd(Tool({"/usr/bin/xwd", "-silent", "-id", window}).out, image);
        return image;
    }

    // Takes screenshots of `window` until one shows `dump` (the whole client area being the
    // picture), or 20 seconds have passed; the mismatches of the last one.
    int ShowsEventually(const std::string& window, const Dump& dump, const Rect* masked) const {
        int bad = -1;
        const auto deadline = Clock::now() + 20s;
        do {
            const Image shot = Screenshot(window);
            if (shot.width == 0) continue;
            bad = Mismatches(shot, dump, {0, 0, shot.width, shot.height}, masked);
            if (bad == 0) break;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < deadline);
        return bad;
    }

    // Focuses `window` and types `keys` (xdotool's names) into it.
    void Keys(const std::string& window, const std::vector<std::string>& keys) const {
        Tool({"/usr/bin/xdotool", "windowfocus", "--sync", window});
        std::vector<std::string> args = {"/usr/bin/xdotool", "key", "--delay", "60"};
        args.insert(args.end(), keys.begin(), keys.end());
        Tool(args);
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

}  // namespace xtest
