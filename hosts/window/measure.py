#!/usr/bin/env python3
"""Measures qv7inv from outside, in an X server of its own (Xvfb), on the default demo:

- CPU: the process's user+sys time over wall time (/proc/PID/stat) for SECONDS of the intro
  and SECONDS of the viewer, and its peak memory (VmHWM) -- with qv7inv itself;
- start-up (process start to the first presented frame), frame pacing (the intervals between
  presented frames) and input latency (a key reaching the host to the first presented frame
  that shows its effect) -- from the timestamps that qv7inv-trace writes on stderr.

Usage: hosts/window/measure.py BUILD_DIR [--seconds 10] [--screen 1280x1024]
                               [--renderer opengl|software|...]
--renderer sets SDL's own SDL_RENDER_DRIVER for the runs, to compare SDL's renderers.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FRAME_MS = 800 * 525 / 25175000 * 1000  # 16.683 ms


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
    sys.exit("measure.py: Xvfb did not start")


def tool(display, *args):
    return subprocess.run(list(args), env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout


def find_window(display, pid):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        out = tool(display, "xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                   "--name", "^qv7inv$").split()
        if out:
            return out[0]
        time.sleep(0.02)
    sys.exit("measure.py: no window appeared")


def keys(display, window, *names):
    tool(display, "xdotool", "windowfocus", "--sync", window)
    tool(display, "xdotool", "key", *names)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_share(pids, seconds):
    c0, t0 = [cpu_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    c1, t1 = [cpu_seconds(p) for p in pids], time.monotonic()
    return [100 * (b - a) / (t1 - t0) for a, b in zip(c0, c1)]


def launch(binary, folder, display, renderer, stderr):
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
    env["DISPLAY"] = display
    if renderer:
        env["SDL_RENDER_DRIVER"] = renderer
    return subprocess.Popen([binary], cwd=folder, env=env, stdout=subprocess.PIPE,
                            stderr=stderr)


def end_with_esc(display, window, process):
    for _ in range(80):
        if process.poll() is not None:
            break
        keys(display, window, "Escape")
        time.sleep(0.25)
    out = process.communicate(timeout=30)[0]
    return process.returncode, out


def cpu_run(build, folder, display, server, renderer, seconds):
    process = launch(os.path.join(build, "hosts/window/qv7inv"), folder, display, renderer,
                     subprocess.DEVNULL)
    window = find_window(display, process.pid)
    time.sleep(2)
    intro = cpu_share([process.pid, server], seconds)
    keys(display, window, "space")
    time.sleep(2)
    viewer = cpu_share([process.pid, server], seconds)
    peak = peak_kb(process.pid)
    status, out = end_with_esc(display, window, process)
    return intro, viewer, peak, status, out


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def pacing(events, start, end):
    """Intervals between consecutive events in [start, end], each divided by the retraces it
    spans, and the count of retraces skipped (no event)."""
    shown = [(t, n) for t, n, _ in events if start <= t <= end]
    intervals = [(b[0] - a[0]) / 1e6 / (b[1] - a[1]) for a, b in zip(shown, shown[1:])]
    skipped = sum(b[1] - a[1] - 1 for a, b in zip(shown, shown[1:]))
    return len(shown), intervals, skipped


def describe_pacing(name, count, intervals, skipped):
    median = statistics.median(intervals)
    p99 = percentile(intervals, 99)
    p1 = percentile(intervals, 1)
    print(f"    {name}: {count} frames, interval per retrace median {median:.3f} ms, 1st-99th "
          f"percentile {p1:.3f}-{p99:.3f} ms (99th {p99 - median:+.3f} ms from the median), min "
          f"{min(intervals):.3f}, max {max(intervals):.3f} ms; retraces without one: {skipped}")


def trace_run(build, folder, display, renderer, seconds):
    log = open(os.path.join(folder, "trace.txt"), "w+")
    spawned = time.monotonic_ns()
    process = launch(os.path.join(build, "hosts/window/qv7inv-trace"), folder, display,
                     renderer, log)
    window = find_window(display, process.pid)
    time.sleep(1)
    intro = (time.monotonic_ns(), None)
    time.sleep(seconds)
    intro = (intro[0], time.monotonic_ns())
    keys(display, window, "space")
    time.sleep(1.5)
    viewer_start = time.monotonic_ns()
    sent = []  # when each xdotool was started
    while time.monotonic_ns() - viewer_start < seconds * 1e9 * 0.7 and len(sent) < 20:
        sent.append(time.monotonic_ns())
        tool(display, "xdotool", "key", "Down")
        time.sleep(random.uniform(0.2, 0.4))
    while time.monotonic_ns() - viewer_start < seconds * 1e9:
        time.sleep(0.05)
    viewer = (viewer_start, time.monotonic_ns())
    status, out = end_with_esc(display, window, process)
    log.seek(0)
    events = [line.split() for line in log]
    presents = [(int(e[0]), int(e[2]), e[3] == "1") for e in events if e[1] == "present"]
    wakes = [(int(e[0]), int(e[2]), False) for e in events if e[1] == "retrace"]
    downs = [int(e[0]) for e in events if e[1] == "key" and e[2] == "80"]
    window_at = next(int(e[0]) for e in events if e[1] == "window")
    renderer = next((e[2] for e in events if e[1] == "renderer"), "?")
    return spawned, window_at, presents, wakes, downs, sent, intro, viewer, renderer, status, out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--screen", default="1280x1024")
    parser.add_argument("--renderer", default="")
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    folder = tempfile.mkdtemp(prefix="qv7measure.")
    for name in ("qv7_inv.dat", "qv7_inf.dat"):
        shutil.copy(os.path.join(build, "demo", name), folder)
    server, display = start_xvfb(args.screen)
    try:
        intro_cpu, viewer_cpu, peak, status, out = cpu_run(build, folder, display, server.pid,
                                                           args.renderer, args.seconds)
        print(f"qv7inv on {display} ({args.screen}), renderer "
              f"{args.renderer or 'SDL default'}, status {status}, credits {out!r}")
        print(f"  CPU (user+sys over wall): intro {intro_cpu[0]:.2f} %, viewer {viewer_cpu[0]:.2f} "
              f"% of one core over {args.seconds:g} s each; peak memory (VmHWM) "
              f"{peak / 1024:.1f} MB")
        print(f"  the X server (Xvfb) meanwhile: intro {intro_cpu[1]:.2f} %, viewer "
              f"{viewer_cpu[1]:.2f} %")

        spawned, window_at, presents, wakes, downs, sent, intro, viewer, renderer, status, _ = (
            trace_run(build, folder, display, args.renderer, args.seconds))
        print(f"qv7inv-trace: status {status}, "
              f"{'GL' if renderer == '1' else 'SDL software'} renderer")
        print(f"  start-up: process start to window {(window_at - spawned) / 1e6:.1f} ms, "
              f"to the first presented frame {(presents[0][0] - spawned) / 1e6:.1f} ms")
        print("  retrace wake-ups (the host takes the picture, every retrace):")
        describe_pacing("intro", *pacing(wakes, *intro))
        describe_pacing("viewer", *pacing(wakes, *viewer))
        print("  frames presented (RenderPresent returned; SDL's software renderer presents only "
              "changed pictures):")
        describe_pacing("intro", *pacing(presents, *intro))
        describe_pacing("viewer", *pacing(presents, *viewer))
        took = {}
        for t, n, _ in wakes:
            took[n] = t
        costs = [(t - took[n]) / 1e6 for t, n, _ in presents if n in took]
        print(f"  wake-up to presented: median {statistics.median(costs):.3f} ms, 99th percentile "
              f"{percentile(costs, 99):.3f} ms, max {max(costs):.3f} ms")
        latencies = []
        if len(sent) == len(downs):
            outside = [(next(p for p in presents if p[0] > d and p[2])[0] - t) / 1e6
                       for t, d in zip(sent, downs)]
            print(f"  from starting xdotool to the presented effect: median "
                  f"{statistics.median(outside):.1f} ms, max {max(outside):.1f} ms")
        for t in downs:
            effect = next((p for p in presents if p[0] > t and p[2]), None)
            if effect:
                retraces = sum(1 for w in wakes if t < w[0] <= effect[0])
                latencies.append(((effect[0] - t) / 1e6, retraces))
        ms = [l[0] for l in latencies]
        counts = {r: sum(1 for l in latencies if l[1] == r) for r in sorted({l[1] for l in latencies})}
        print(f"  input latency (Down in the viewer, {len(latencies)} keys): median "
              f"{statistics.median(ms):.1f} ms, max {max(ms):.1f} ms = {max(ms) / FRAME_MS:.2f} "
              f"frames; the effect presented at the Nth retrace after the key: {counts}")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
