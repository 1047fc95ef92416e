#!/usr/bin/env python3
"""Measures qv7inv.exe under Wine from outside, in an X server of its own (Xvfb with openbox), on
the default demo; the figures are Wine's, not a Windows PC's.

What each figure counts:
- sizes: qv7inv.exe (static, stripped) and build/windows/qv7inv-win64.zip when it was made;
- CPU: user+sys time over wall time (/proc/PID/stat) of the exe's process, of wineserver and of
  Xvfb, and their sum, over SECONDS of the intro in a 1x window (1280x1024 screen, where a 2x
  window with its frame does not fit);
- start-up: from just before wine is spawned (the wineserver and Wine's services already
  running) to the first screenshot of the window (xwd, taken as fast as it goes) whose sampled
  pixels outside the animation window are the headless host's title. Median and worst of RUNS.

Usage: tools/measure/win32.py [--seconds 10] [--runs 5]  (after scripts/windows.sh zip; the
wine prefix of build/windows/wine)
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import window as measure  # the Linux window's helpers beside it: Xvfb, xdotool, CPU shares

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EXE = os.path.join(ROOT, "build/windows/hosts/win32/qv7inv.exe")
ZIP = os.path.join(ROOT, "build/windows/qv7inv-win64.zip")
DEMO = os.path.join(ROOT, "build/release/demo")
HEADLESS = os.path.join(ROOT, "build/release/hosts/headless/qv7inv-headless")
X, Y, W, H = measure.ANIMATION


def title_samples():
    """Pixels of the title outside the animation window, (x, y) -> (r, g, b), from a dump."""
    with tempfile.TemporaryDirectory() as folder:
        dump = os.path.join(folder, "title.dump")
        subprocess.run([HEADLESS, "--keys", "121:Esc,150:Esc", "--dump", "120:" + dump],
                       cwd=DEMO, check=True, stdout=subprocess.DEVNULL)
        data = open(dump, "rb").read()
    dac = data[640 * 480:]
    samples = {}
    for i in range(400):
        x, y = (i * 97) % 640, (i * 61) % 480
        if X <= x < X + W and Y <= y < Y + H:
            continue
        v = data[y * 640 + x]
        samples[(x, y)] = tuple((c << 2) | (c >> 4) for c in dac[3 * v:3 * v + 3])
    return samples


def shows(xwd, samples):
    """Whether an XWD image (32-bit TrueColor) holds `samples`."""
    if len(xwd) < 100:
        return False
    header, = struct.unpack(">I", xwd[0:4])
    width, height = struct.unpack(">II", xwd[16:24])
    line, = struct.unpack(">I", xwd[48:52])
    colours, = struct.unpack(">I", xwd[76:80])
    base = header + colours * 12
    if width < 640 or height < 480 or len(xwd) < base + height * line:
        return False
    for (x, y), rgb in samples.items():
        b, g, r = xwd[base + y * line + 4 * x:base + y * line + 4 * x + 3]
        if (r, g, b) != rgb:
            return False
    return True


def exe_pid():
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and open(f"/proc/{pid}/comm").read().strip() == "qv7inv.exe":
                return int(pid)
        except OSError:
            pass
    sys.exit("win32.py: no qv7inv.exe process")


def pid_of(name):
    out = subprocess.run(["pgrep", "-x", name], capture_output=True, text=True).stdout.split()
    return int(out[0]) if out else None


def start(display):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.Popen(["wine", EXE], cwd=DEMO, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)


def find_window(display):
    while True:
        out = measure.tool(display, "xdotool", "search", "--onlyvisible", "--name",
                           "^qv7inv - ").split()
        if out:
            return out[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.environ.setdefault("WINEPREFIX", os.path.join(ROOT, "build/windows/wine"))
    os.environ["WINEDEBUG"] = "-all"
    print(f"qv7inv.exe {os.path.getsize(EXE)} bytes"
          + (f"; qv7inv-win64.zip {os.path.getsize(ZIP)} bytes" if os.path.exists(ZIP) else ""))
    samples = title_samples()
    server, display = measure.start_xvfb("1280x1024")
    # The server and Wine's services up before the first start, the desktop on this X server.
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-p"], **quiet)
    subprocess.run(["wineboot"], env=dict(os.environ, DISPLAY=display), **quiet)
    wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        starts = []
        for _ in range(args.runs + 1):  # the first run starts what Wine keeps running after
            t0 = time.monotonic()
            process = start(display)
            window = find_window(display)
            while not shows(subprocess.run(["xwd", "-silent", "-id", window], capture_output=True,
                                           env=dict(os.environ, DISPLAY=display)).stdout, samples):
                pass
            starts.append(1000 * (time.monotonic() - t0))
            measure.end_with_esc(display, window, process)
        starts = starts[1:]
        print(f"start to the title on screen over {args.runs} runs: median "
              f"{statistics.median(starts):.0f} ms, worst {max(starts):.0f} ms")

        process = start(display)
        window = find_window(display)
        time.sleep(2)
        names = ["qv7inv.exe", "wineserver", "Xvfb"]
        pids = [exe_pid(), pid_of("wineserver64") or pid_of("wineserver"), server.pid]
        shares = measure.cpu_share(pids, args.seconds)
        geometry = measure.tool(display, "xdotool", "getwindowgeometry", window).split("\n")[2]
        status, out = measure.end_with_esc(display, window, process)
        print(f"CPU of one core over {args.seconds:g} s of the intro ({geometry.strip()}): "
              f"{sum(shares):.2f} % ("
              + ", ".join(f"{n} {s:.2f} %" for n, s in zip(names, shares)) + f"); status {status}, "
              f"credits {'as expected' if out.startswith(b'Code&Gfx') else repr(out)}")
    finally:
        wm.terminate()
        server.terminate()
        subprocess.run(["wineserver", "-k"])


if __name__ == "__main__":
    main()
