#!/usr/bin/env python3
"""Measures qv7inv from outside, in X servers of its own (Xvfb), on the default demo.

What each figure counts:
- memory: the peak resident set (VmHWM) of qv7inv in a 2x window (1280x1024 screen) after the
  intro and the viewer; threads: the entries of /proc/PID/task during the intro, with names;
- CPU: time on a CPU over wall time (/proc/PID/task/*/schedstat, in nanoseconds) of qv7inv and
  of the X server (Xvfb), and their sum: median and range of RUNS consecutive spans of SECONDS of
  the intro and of the viewer at 2x, with the load average after them, and qv7inv's wake-ups a
  second (context switches) over those spans; then over SECONDS of the
  intro in a 3x, 2x and 1x window and in desktop fullscreen on a 2560x1600 screen (openbox
  managing it);
- hidden: CPU with the X server and wake-ups a second (context switches of all its threads) of
  an iconified 3x window (openbox);
- start-up read from the screen: from just before the process is spawned to the first reading of
  the screen (XGetImage of single pixels, every half millisecond) whose pixels at 16 points of
  the title outside the animation window show the title's colours, in a window found through the
  window manager (openbox) on a 1024x768, a 1600x1200 and a 2560x1600 screen (1x, 2x, 3x), and
  in the fullscreen window of --show on each (which opens fullscreen from the start);
- start-up from the trace: from just before the process is spawned to the return of the present (the
  X server has taken the picture: SDL syncs with it) of the first frame that shows the title. That
  frame is found by retrace number: the machine's time stands still between the program's waits, so
  retrace N shows in the window what the headless host shows at retrace N; the first retrace whose
  picture equals the settled title (outside the animation window) comes from a headless run. Median
  and worst of RUNS starts;
- pacing: the lateness of each retrace wake-up and of each present against the ideal 59.94 Hz
  schedule (retrace N due at T0 + N x 16.683 ms, T0 the schedule's start that no retrace
  precedes), over SECONDS of the intro, and how many were later than one frame;
- input latency: from the X server's timestamp of a key press (XTest, Down and Up alternately in
  the viewer; this script selects KeyPress on the window too and reads the event's time) to the
  return of the present that shows its effect. The server's millisecond clock is mapped to
  CLOCK_MONOTONIC by changing a property on a window of this script and bracketing the server's
  timestamp of the PropertyNotify with the monotonic clock; the mapping's uncertainty is printed.

Usage: tools/measure/window.py BUILD_DIR [--seconds 10] [--runs 5]
"""
import argparse
import ctypes
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FRAME_MS = 800 * 525 / 25175000 * 1000  # 16.683 ms
ANIMATION = (299, 133, 320, 200)  # x, y, w, h of the title's animation window


def start_xvfb(screen):
    for _ in range(5):
        number = str(random.randrange(1000, 31000))
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", ":" + number, "-displayfd", str(write_end), "-screen", "0",
             screen + "x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as ready:
            if ready.readline().strip() == number:
                return server, ":" + number
        server.wait()
    sys.exit("window.py: Xvfb did not start")


def tool(display, *args):
    return subprocess.run(list(args), env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout


def find_window(display, pid):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        out = tool(display, "xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                   "--name", "^qv7inv - ").split()
        if out:
            return out[0]
        time.sleep(0.005)
    sys.exit("window.py: no window appeared")


def keys(display, window, *names):
    tool(display, "xdotool", "windowfocus", "--sync", window)
    tool(display, "xdotool", "key", *names)


def cpu_seconds(pid):
    """Time on a CPU so far of all of the process's threads, to the nanosecond (schedstat), where
    user+sys time would come in clock ticks of 10 ms."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # the thread ended meanwhile
    return total / 1e9


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def threads(pid):
    names = []
    for task in sorted(os.listdir(f"/proc/{pid}/task")):
        with open(f"/proc/{pid}/task/{task}/comm") as f:
            names.append(f.read().strip())
    return names


def wakeups(pid):
    """Context switches of all of the process's threads so far: each is a wake-up."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def cpu_share(pids, seconds):
    c0, t0 = [cpu_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    c1, t1 = [cpu_seconds(p) for p in pids], time.monotonic()
    return [100 * (b - a) / (t1 - t0) for a, b in zip(c0, c1)]


def describe_cpu(name, shares):
    host, server = shares
    return (f"{name}: {host + server:.2f} % (qv7inv {host:.2f} %, Xvfb {server:.2f} %)")


def describe_cpu_runs(name, runs):
    """The median and range of each figure over consecutive spans."""
    def spread(values):
        return (f"{statistics.median(values):.2f} % [{min(values):.2f}..{max(values):.2f}]")
    return (f"{name}: {spread([h + x for h, x in runs])} (qv7inv {spread([h for h, _ in runs])}, "
            f"Xvfb {spread([x for _, x in runs])})")


def launch(binary, folder, display, stderr, options=()):
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
    env["DISPLAY"] = display
    return subprocess.Popen([binary, *options, folder], cwd="/", env=env,
                            stdout=subprocess.PIPE, stderr=stderr)


def end_with_esc(display, window, process):
    for _ in range(80):
        if process.poll() is not None:
            break
        keys(display, window, "Escape")
        time.sleep(0.25)
    out = process.communicate(timeout=30)[0]
    return process.returncode, out


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def title_retrace(build, folder):
    """The first retrace whose picture shows the settled title (retrace 120) outside the
    animation window, with the same colours, from the headless host."""
    with tempfile.TemporaryDirectory() as scratch:
        for name in ("qv7_inv.dat", "qv7_inf.dat"):
            shutil.copy(os.path.join(folder, name), scratch)
        args = [os.path.join(build, "hosts/headless/qv7inv-headless"), "--keys", "121:Esc,150:Esc"]
        at = list(range(1, 31)) + [120]
        for n in at:
            args += ["--dump", f"{n}:d{n}.dump"]
        subprocess.run(args, cwd=scratch, check=True, capture_output=True)
        dumps = {n: open(os.path.join(scratch, f"d{n}.dump"), "rb").read() for n in at}
    x, y, w, h = ANIMATION

    def outside(d):
        rows = [d[r * 640:(r + 1) * 640] for r in range(480)]
        return b"".join(row if not y <= r < y + h else row[:x] + row[x + w:]
                        for r, row in enumerate(rows)) + d[640 * 480:]
    settled = outside(dumps[120])
    for n in range(1, 31):
        if outside(dumps[n]) == settled:
            return n
    sys.exit("window.py: the title did not show within 30 retraces")


def widen(v):
    return (v << 2) | (v >> 4)


def title_samples(build, folder, count=16):
    """Points of the settled title (retrace 120) outside the animation window, spread over the
    picture and not black, with their colours: where the screen is read to see the title."""
    with tempfile.TemporaryDirectory() as scratch:
        for name in ("qv7_inv.dat", "qv7_inf.dat"):
            shutil.copy(os.path.join(folder, name), scratch)
        subprocess.run([os.path.join(build, "hosts/headless/qv7inv-headless"), "--keys",
                        "121:Esc,150:Esc", "--dump", "120:title.dump"], cwd=scratch, check=True,
                       capture_output=True)
        dump = open(os.path.join(scratch, "title.dump"), "rb").read()
    ax, ay, aw, ah = ANIMATION
    samples = []
    for k in range(count * 8):
        if len(samples) == count:
            break
        px, py = (k * 7919) % 640, (k * 104729) % 480
        if ax <= px < ax + aw and ay <= py < ay + ah:
            continue
        index = dump[py * 640 + px]
        rgb = tuple(widen(c) for c in dump[640 * 480 + 3 * index:640 * 480 + 3 * index + 3])
        if rgb != (0, 0, 0):
            samples.append((px, py, rgb))
    return samples


def letterbox(w, h):
    """Where the 640x480 picture lies in a w x h window, as the host centres it."""
    if w * 480 > h * 640:
        pw = h * 640 // 480
        return (w - pw) // 2, 0, pw, h
    ph = w * 480 // 640
    return 0, (h - ph) // 2, w, ph


def screen_startup_run(qv7inv, folder, display, x, samples, options=()):
    """Exec to the first reading of the screen that shows the title in the window: the client
    window found through the window manager's list, its pixels read from the screen every
    half millisecond. The time of that reading, its window's size, and the run's status."""
    spawned = time.monotonic_ns()
    process = launch(qv7inv, folder, display, subprocess.DEVNULL, options)
    deadline = time.monotonic() + 10
    shown, size, window = None, None, None
    while shown is None and time.monotonic() < deadline:
        window = window or x.client_of(process.pid)
        area = x.area(window) if window else None
        if area:
            wx, wy, w, h = area
            rx, ry, rw, rh = letterbox(w, h)
            if all(x.pixel(wx + rx + (2 * px + 1) * rw // 1280,
                           wy + ry + (2 * py + 1) * rh // 960) == rgb
                   for px, py, rgb in samples):
                shown, size = time.monotonic_ns(), (w, h)
                break
        time.sleep(0.0005)
    process.send_signal(2)
    process.communicate(timeout=30)
    if shown is None:
        sys.exit("window.py: the title did not show on the screen within 10 s")
    return (shown - spawned) / 1e6, size, process.returncode


def read_trace(path):
    events = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4 and parts[0].isdigit():
                events.append((int(parts[0]), parts[1], int(parts[2]), int(parts[3])))
    return events


def startup_run(build, folder, display, title_n):
    log = tempfile.NamedTemporaryFile(mode="w+", suffix=".trace")
    spawned = time.monotonic_ns()
    process = launch(os.path.join(build, "hosts/window/qv7inv-trace"), folder, display, log)
    deadline = time.monotonic() + 20
    shown = None
    while shown is None and time.monotonic() < deadline:
        time.sleep(0.01)
        events = read_trace(log.name)
        shown = next((e for e in events if e[1] == "present" and e[2] >= title_n), None)
    process.send_signal(2)
    process.communicate(timeout=30)
    events = read_trace(log.name)
    window = next(e[0] for e in events if e[1] == "window")
    first = next(e[0] for e in events if e[1] == "present")
    return ((window - spawned) / 1e6, (first - spawned) / 1e6, (shown[0] - spawned) / 1e6,
            process.returncode)


class Xlib:
    """Just enough of Xlib and XTest, through ctypes, to type keys and read the server's
    timestamps."""

    class KeyEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                    ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong),
                    ("x", ctypes.c_int), ("y", ctypes.c_int), ("x_root", ctypes.c_int),
                    ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                    ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]

    class PropertyEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                    ("time", ctypes.c_ulong), ("state", ctypes.c_int)]

    class Event(ctypes.Union):
        pass

    Event._fields_ = [("type", ctypes.c_int), ("xkey", KeyEvent), ("xproperty", PropertyEvent),
                      ("pad", ctypes.c_long * 24)]

    KEY_PRESS, PROPERTY_NOTIFY = 2, 28

    def __init__(self, display):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.tst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_char_p, ctypes.c_int]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Xlib.Event)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.tst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                               ctypes.c_ulong]
        self.x = x
        self.d = x.XOpenDisplay(display.encode())
        self.probe = x.XCreateSimpleWindow(self.d, x.XDefaultRootWindow(self.d), 0, 0, 1, 1, 0,
                                           0, 0)
        x.XSelectInput(self.d, self.probe, 1 << 22)  # PropertyChangeMask
        self.atom = x.XInternAtom(self.d, b"QV7_MEASURE", 0)

    class Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                    ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                    ("destroy_image", ctypes.c_void_p)]

    def screen_functions(self):
        """Declares what reading windows and the screen takes, and ignores X errors (a window
        may go while it is looked at)."""
        x = self.x
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                         ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                   ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                            ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_ulong)]
        x.XGetImage.restype = ctypes.POINTER(Xlib.Image)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler(lambda display, error: 0)
        x.XSetErrorHandler.argtypes = [handler]
        x.XSetErrorHandler(self.ignore_errors)
        self.root = x.XDefaultRootWindow(self.d)

    def windows(self, window, name, kind):
        """The 32-bit values of property `name` of `window`."""
        atom = self.x.XInternAtom(self.d, name, 0)
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.d, window, atom, 0, 1024, 0, kind, ctypes.byref(actual),
                                     ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return []
        values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
        self.x.XFree(data)
        return values

    def client_of(self, pid):
        """The window manager's client window of process `pid`, or None."""
        for window in self.windows(self.root, b"_NET_CLIENT_LIST", 33):
            if self.windows(window, b"_NET_WM_PID", 6) == [pid]:
                return window
        return None

    def area(self, window):
        """x, y (on the screen), width and height of `window`."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = (ctypes.c_uint() for _ in range(4))
        if not self.x.XGetGeometry(self.d, window, ctypes.byref(root), ctypes.byref(x),
                                   ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                                   ctypes.byref(border), ctypes.byref(depth)):
            return None
        child = ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.d, window, self.root, 0, 0, ctypes.byref(x),
                                     ctypes.byref(y), ctypes.byref(child))
        return x.value, y.value, w.value, h.value

    def pixel(self, x, y):
        """The red, green and blue of the screen at x, y."""
        image = self.x.XGetImage(self.d, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        b, g, r = image.contents.data[0], image.contents.data[1], image.contents.data[2]
        ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(image.contents.destroy_image)(image)
        return r, g, b

    def next_event(self, kind):
        e = Xlib.Event()
        while True:
            self.x.XNextEvent(self.d, ctypes.byref(e))
            if e.type == kind:
                return e

    def server_offset(self, samples=40):
        """Server milliseconds minus CLOCK_MONOTONIC milliseconds: the interval that every
        bracketed timestamp allows (a timestamp S stands for [S, S + 1) ms)."""
        low, high = -1e18, 1e18
        for _ in range(samples):
            t0 = time.monotonic_ns() / 1e6
            self.x.XChangeProperty(self.d, self.probe, self.atom, 31, 8, 0, b"x", 1)
            self.x.XFlush(self.d)
            s = self.next_event(Xlib.PROPERTY_NOTIFY).xproperty.time
            t1 = time.monotonic_ns() / 1e6
            low, high = max(low, s - t1), min(high, s + 1 - t0)
        return (low + high) / 2, (high - low) / 2

    def watch_keys(self, window):
        self.x.XSelectInput(self.d, int(window), 1)  # KeyPressMask
        self.x.XSync(self.d, 0)

    def press(self, name):
        """Types key `name`; the server's timestamp of the press."""
        code = self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(name.encode()))
        self.tst.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.tst.XTestFakeKeyEvent(self.d, code, 0, 0)
        self.x.XFlush(self.d)
        return self.next_event(Xlib.KEY_PRESS).xkey.time


def lateness(events, start, end):
    """(n, time) pairs within [start, end]: each one's lateness in ms against the ideal
    schedule that none of them precedes."""
    shown = [(n, t) for n, t in events if start <= t <= end]
    origin = min(t / 1e6 - n * FRAME_MS for n, t in shown)
    return [t / 1e6 - n * FRAME_MS - origin for n, t in shown]


def describe_lateness(name, late):
    over = sum(1 for v in late if v > FRAME_MS)
    return (f"{name}: {len(late)}, lateness median {statistics.median(late):.3f} ms, 99th "
            f"percentile {percentile(late, 99):.3f} ms, max {max(late):.3f} ms; later than one "
            f"frame: {over}")


def trace_run(build, folder, display, seconds):
    log = tempfile.NamedTemporaryFile(mode="w+", suffix=".trace")
    process = launch(os.path.join(build, "hosts/window/qv7inv-trace"), folder, display, log)
    window = find_window(display, process.pid)
    x = Xlib(display)
    time.sleep(1)
    intro = time.monotonic_ns()
    time.sleep(seconds)
    intro = (intro, time.monotonic_ns())
    keys(display, window, "space")
    time.sleep(1.5)
    tool(display, "xdotool", "windowfocus", "--sync", window)
    x.watch_keys(window)
    offset, uncertainty = x.server_offset()
    pressed = []  # CLOCK_MONOTONIC ms of each press, from the server's timestamp
    for k in range(20):
        pressed.append(x.press("Down" if k % 2 == 0 else "Up") - offset)
        time.sleep(random.uniform(0.2, 0.4))
    status, out = end_with_esc(display, window, process)
    events = read_trace(log.name)
    wakes = [(e[2], e[0]) for e in events if e[1] == "retrace"]
    presents = [(e[2], e[0]) for e in events if e[1] == "present"]
    latencies = []
    for p in pressed:
        effect = next((t for _, t in presents if t / 1e6 > p), None)
        if effect is not None:
            latencies.append(effect / 1e6 - p)
    return intro, wakes, presents, latencies, uncertainty, status, out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    qv7inv = os.path.join(build, "hosts/window/qv7inv")

    folder = tempfile.mkdtemp(prefix="qv7measure.")
    for name in ("qv7_inv.dat", "qv7_inf.dat"):
        shutil.copy(os.path.join(build, "demo", name), folder)
    title_n = title_retrace(build, folder)
    samples = title_samples(build, folder)
    servers = []
    try:
        server, display = start_xvfb("1280x1024")
        servers.append(server)
        process = launch(qv7inv, folder, display, subprocess.DEVNULL)
        window = find_window(display, process.pid)
        time.sleep(2)
        names = threads(process.pid)
        w0 = wakeups(process.pid)
        intro = [cpu_share([process.pid, server.pid], args.seconds) for _ in range(args.runs)]
        intro_wakeups = (wakeups(process.pid) - w0) / (args.runs * args.seconds)
        keys(display, window, "space")
        time.sleep(2)
        w0 = wakeups(process.pid)
        viewer = [cpu_share([process.pid, server.pid], args.seconds) for _ in range(args.runs)]
        viewer_wakeups = (wakeups(process.pid) - w0) / (args.runs * args.seconds)
        peak = peak_kb(process.pid)
        status, out = end_with_esc(display, window, process)
        print(f"qv7inv, default demo, 2x window on a 1280x1024 Xvfb: status {status}, "
              f"credits {'as expected' if out.startswith(b'Code&Gfx') else repr(out)}")
        print(f"  peak resident memory (VmHWM) {peak / 1024:.1f} MB; threads during the intro: "
              f"{len(names)} {names}")
        print(f"  CPU of one core, host + X server, median [range] of {args.runs} spans of "
              f"{args.seconds:g} s (load average {os.getloadavg()[0]:.2f}): "
              f"{describe_cpu_runs('intro', intro)}; {describe_cpu_runs('viewer', viewer)}")
        print(f"  wake-ups a second of qv7inv (context switches): intro {intro_wakeups:.1f}, "
              f"viewer {viewer_wakeups:.1f}")

        starts = [startup_run(build, folder, display, title_n) for _ in range(args.runs)]
        title_ms = [s[2] for s in starts]
        print(f"  start-up over {args.runs} runs (exec to the present returning), the title first "
              f"shows at retrace {title_n}: window mapped median "
              f"{statistics.median(s[0] for s in starts):.1f} ms; first present (the black "
              f"mode-set frame is the window's own background) median "
              f"{statistics.median(s[1] for s in starts):.1f} ms; first frame with the title "
              f"median {statistics.median(title_ms):.1f} ms, max {max(title_ms):.1f} ms")

        intro_span, wakes, presents, latencies, uncertainty, status, _ = trace_run(
            build, folder, display, args.seconds)
        print(f"qv7inv-trace: status {status}; pacing over {args.seconds:g} s of the intro against "
              f"the ideal 59.94 Hz schedule:")
        print("  " + describe_lateness("retrace wake-ups", lateness(wakes, *intro_span)))
        print("  " + describe_lateness("presents (changed pictures only)",
                                       lateness(presents, *intro_span)))
        print(f"  input latency, X server's key press to the present of its effect, "
              f"{len(latencies)} keys: median {statistics.median(latencies):.1f} ms, max "
              f"{max(latencies):.1f} ms = {max(latencies) / FRAME_MS:.2f} frames (server clock "
              f"mapped within +-{uncertainty:.2f} ms, its timestamps in 1 ms steps)")
        server.terminate()
        server.wait()
        servers.clear()

        server, display = start_xvfb("2560x1600")
        servers.append(server)
        wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        process = launch(qv7inv, folder, display, subprocess.DEVNULL)
        window = find_window(display, process.pid)
        time.sleep(1.5)
        tool(display, "xdotool", "windowminimize", "--sync", window)
        time.sleep(0.5)
        w0 = wakeups(process.pid)
        hidden = cpu_share([process.pid, server.pid], args.seconds)
        hidden_wakeups = (wakeups(process.pid) - w0) / args.seconds
        tool(display, "xdotool", "windowactivate", "--sync", window)
        results = [describe_cpu("iconified (xdotool windowminimize)", hidden) +
                   f", {hidden_wakeups:.1f} wake-ups/s"]
        for name, action in (("3x", None), ("2x", ("1280", "960")), ("1x", ("640", "480")),
                             ("fullscreen", "F11")):
            if action == "F11":
                keys(display, window, "F11")
            elif action:
                tool(display, "xdotool", "windowsize", "--sync", window, *action)
            time.sleep(1.5)
            size = tool(display, "xdotool", "getwindowgeometry", window).split("Geometry: ")[-1]
            results.append(describe_cpu(f"{name} ({size.strip()})",
                                        cpu_share([process.pid, server.pid], args.seconds)))
        status, _ = end_with_esc(display, window, process)
        wm.terminate()
        wm.wait()
        print(f"qv7inv on a 2560x1600 Xvfb (openbox), intro, CPU of one core over "
              f"{args.seconds:g} s each, host + X server (status {status}):")
        for r in results:
            print("  " + r)
        server.terminate()
        server.wait()
        servers.clear()

        print(f"start-up read from the screen (openbox running), exec to the first reading of the "
              f"window's pixels that shows the title ({len(samples)} points outside the "
              f"animation window, read every 0.5 ms), {args.runs} runs:")
        for screen in ("1024x768", "1600x1200", "2560x1600"):
            server, display = start_xvfb(screen)
            servers.append(server)
            wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
            x = Xlib(display)
            x.screen_functions()
            for kind, options in (("window", ()), ("fullscreen window (--show)", ("--show",))):
                runs = [screen_startup_run(qv7inv, folder, display, x, samples, options)
                        for _ in range(args.runs)]
                ms = [r[0] for r in runs]
                w, h = runs[0][1]
                print(f"  {w}x{h} {kind} on a {screen} screen: median "
                      f"{statistics.median(ms):.1f} ms, max {max(ms):.1f} ms (statuses "
                      f"{sorted(set(r[2] for r in runs))})")
            wm.terminate()
            wm.wait()
            server.terminate()
            server.wait()
            servers.clear()
    finally:
        for server in servers:
            server.terminate()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
