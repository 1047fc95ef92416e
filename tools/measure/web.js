// Measures the web page in Debian's chromium (headless), on the default demo in build/web, or
// the single file FILE.html (qv7pack page) opened from the disk:
// - size: qv7inv.wasm and the page's scripts gzipped (level 9), the data files excluded;
// - start: navigation start to the present of retrace 1, the first frame with the title;
// - while the intro animates, over two seconds each:
//   - the main thread's busy time a retrace, from a Performance trace (the durations of the
//     renderer main thread's top-level tasks, RunTask, over the retraces of the trace's span at
//     59.94 Hz): everything the page costs that thread, the program's slices, the canvas and the
//     timers; and the self time of the kinds of event inside them that take the most;
//   - the program's time alone: the page's time between the program's yields (its work and the
//     present of each retrace it shows), a retrace and a slice, and the yields a second (59.94
//     at one a retrace; fewer where it sleeps past retraces at which nothing changes);
//   - the CPU of the renderer processes and of the GPU process (user + system time from
//     /proc/PID/stat over wall time), with no trace running;
// - the floor: the same figures for a bare page that only puts the animation window's rectangle
//   (320x200) into a 640x480 2D canvas of the page's size every third retrace, as the intro's
//   frames come: what any page drawing the intro into a 2D canvas costs this browser;
// - a big pick: the longest stall of the page's thread (the longest gap between the ticks of a
//   zero timeout) from picking the archive and a 30 MB info text to the program's end (Space
//   takes it to the viewer, which refuses a text of so many lines with "Not enough memory (3)").
// It says how the canvas draws (WebGL 2 or 2D) and on what GL renderer: a GPU, or SwiftShader
// (software) on a machine without one. The medians and ranges are over RUNS pages (10).
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");

const kFrameMs = 800 * 525 / 25175000 * 1000;  // a retrace of the VGA's 640x480: 16.683 ms

const kUsage = `usage: scripts/web.sh build && NODE_PATH=build/npm/tests/node_modules \\
         node tools/measure/web.js [RUNS] [FILE.html] [--query=QUERY] [--gpu-paths]
  --query=QUERY  added to the page's address: screen=webgl2 or screen=2d chooses how it draws
  --gpu-paths    chromium as on a machine with a GPU (accelerated canvas and compositing), its
                 GPU SwiftShader: the page's threads as there, the GPU's work on the CPU`;
const webDir = path.join(__dirname, "..", "..", "build", "web");
const options = process.argv.slice(2).filter((a) => a.startsWith("--"));
const [runsArgument, file] = process.argv.slice(2).filter((a) => !a.startsWith("--"));
const query = (options.find((a) => a.startsWith("--query=")) || "").slice("--query=".length);
const gpuPaths = options.includes("--gpu-paths");
if (options.some((a) => !a.startsWith("--query=") && a !== "--gpu-paths") ||
    !(Number(runsArgument || 10) > 0)) {
  console.log(kUsage);
  process.exit(options.includes("--help") ? 0 : 64);
}
const runs = Number(runsArgument || 10);
const single = file ? require("node:url").pathToFileURL(file).href : null;
const { chromium } = require("playwright-core");

// User + system seconds of the renderer processes and the GPU process under `browserPid`.
function processCpu(browserPid) {
  const tick = 100;  // USER_HZ
  const result = { renderer: 0, gpu: 0 };
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    let stat, cmdline;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8");
    } catch (e) {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    let ancestor = Number(fields[1]);
    for (let depth = 0; depth < 6 && ancestor !== browserPid && ancestor > 1; ++depth) {
      try {
        const s = fs.readFileSync(`/proc/${ancestor}/stat`, "utf8");
        ancestor = Number(s.slice(s.lastIndexOf(")") + 2).split(" ")[1]);
      } catch (e) {
        break;
      }
    }
    if (ancestor !== browserPid) continue;
    const seconds = (Number(fields[11]) + Number(fields[12])) / tick;
    if (cmdline.includes("--type=renderer")) result.renderer += seconds;
    if (cmdline.includes("--type=gpu-process")) result.gpu += seconds;
  }
  return result;
}

// The main thread's busy time in a trace of `page` over `ms`: the durations of the top-level
// tasks of the renderer main thread that ran the most of them, and the retraces of their span.
async function tracedBusy(page, ms) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Tracing.start", {
    categories: "disabled-by-default-devtools.timeline,devtools.timeline",
    transferMode: "ReturnAsStream",
  });
  await page.waitForTimeout(ms);
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.end");
  const { stream } = await complete;
  let text = "";
  for (;;) {
    const chunk = await cdp.send("IO.read", { handle: stream });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, "base64").toString() : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send("IO.close", { handle: stream });
  await cdp.detach();
  const events = JSON.parse(text).traceEvents || JSON.parse(text);
  const mains = new Set(events.filter((e) => e.name === "thread_name" &&
    e.args && e.args.name === "CrRendererMain").map((e) => e.pid + ":" + e.tid));
  const busy = new Map();
  for (const e of events) {
    const thread = e.pid + ":" + e.tid;
    if (e.name !== "RunTask" || e.ph !== "X" || !mains.has(thread)) continue;
    const b = busy.get(thread) || { tasks: 0, us: 0, first: e.ts, last: e.ts + e.dur };
    b.tasks++;
    b.us += e.dur;
    b.first = Math.min(b.first, e.ts);
    b.last = Math.max(b.last, e.ts + e.dur);
    busy.set(thread, b);
  }
  const [thread, main] = [...busy.entries()].sort((a, b) => b[1].tasks - a[1].tasks)[0];
  const span = (main.last - main.first) / 1000;
  // Where the tasks' time goes: the self time of each kind of event nested in them.
  const nested = events.filter((e) => e.ph === "X" && e.pid + ":" + e.tid === thread)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const self = new Map(), open = [];
  for (const e of nested) {
    while (open.length && open[open.length - 1].ts + open[open.length - 1].dur <= e.ts) open.pop();
    if (!open.length && e.name !== "RunTask") continue;
    if (open.length) {
      const parent = open[open.length - 1];
      self.set(parent.name, (self.get(parent.name) || 0) - e.dur);
    }
    self.set(e.name, (self.get(e.name) || 0) + e.dur);
    open.push(e);
  }
  return { ms: main.us / 1000, span, retraces: span / kFrameMs, self };
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

// "median (least-most)" of `values` with `digits` decimals.
function spread(values, digits) {
  const f = (v) => v.toFixed(digits);
  return `${f(median(values))} (${f(Math.min(...values))}-${f(Math.max(...values))})`;
}

(async () => {
  let total = 0;
  // What a visitor loads: the scripts index.html names and the wasm (not the single file's
  // inflater, which runs only where DecompressionStream is missing).
  const html = fs.readFileSync(path.join(webDir, "index.html"), "utf8");
  const program = ["qv7inv.wasm", ...[...html.matchAll(/<script src="([^"]+)"/g)].map((m) => m[1])];
  for (const name of program) {
    const bytes = fs.readFileSync(path.join(webDir, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    total += gz;
    console.log(`${name}: ${bytes.length} bytes, ${gz} gzipped`);
  }
  console.log(`program of the page: ${total} bytes gzipped (${(total / 1024).toFixed(1)} KB)`);

  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
  const server = http.createServer((request, response) => {
    let name = new URL(request.url, "http://x").pathname;
    if (name.endsWith("/")) name += "index.html";
    fs.readFile(path.join(webDir, path.normalize(name)), (error, data) => {
      response.writeHead(error ? 404 : 200,
        { "Content-Type": types[path.extname(name)] || "application/octet-stream" });
      response.end(error ? undefined : data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = (single || `http://127.0.0.1:${server.address().port}/`) + (query ? "?" + query : "");
  const browser = await chromium.launch({
    executablePath: fs.existsSync("/usr/lib/chromium/chromium") ? "/usr/lib/chromium/chromium"
      : "/usr/bin/chromium",
    args: (process.getuid() === 0 ? ["--no-sandbox"] : []).concat(gpuPaths ? ["--enable-gpu",
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"] : []),
  });
  const starts = [], busyMeans = [], busyMaxes = [], busyRetrace = [], rates = [];
  const mainBusy = [], mainShare = [], renderer = [], gpu = [], selves = [];
  const browserPid = process.pid;  // the browser runs as a child of this script
  let drawing = "", canvasSize = null;
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => qv7.presents.length >= 2);
    starts.push(await page.evaluate(() => qv7.presents[1]));
    // How the page draws, and on what: a GPU, or software (SwiftShader) without one.
    canvasSize = canvasSize || await page.evaluate(() => {
      const c = document.getElementById("screen");
      return [c.clientWidth, c.clientHeight];
    });
    drawing = drawing || await page.evaluate(() => {
      const gl = document.createElement("canvas").getContext("webgl2");
      const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
      return qv7.screen + (info ? ", on " + gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "");
    });
    // The title animates: reset the counts, then two seconds of it.
    await page.waitForTimeout(500);
    const since = await page.evaluate(() => {
      qv7.busy = { count: 0, total: 0, max: 0 };
      return performance.now();
    });
    const cpu0 = processCpu(browserPid), wall0 = process.hrtime.bigint();
    await page.waitForTimeout(2000);
    const cpu1 = processCpu(browserPid), wall1 = process.hrtime.bigint();
    const b = await page.evaluate((t) => ({ ...qv7.busy, seconds: (performance.now() - t) / 1000 }),
      since);
    busyMeans.push(b.total / b.count);
    busyMaxes.push(b.max);
    busyRetrace.push(b.total / (b.seconds * 1000 / kFrameMs));
    rates.push(b.count / b.seconds);
    const wall = Number(wall1 - wall0) / 1e9;
    renderer.push(100 * (cpu1.renderer - cpu0.renderer) / wall);
    gpu.push(100 * (cpu1.gpu - cpu0.gpu) / wall);
    const t = await tracedBusy(page, 2000);
    mainBusy.push(t.ms / t.retraces);
    mainShare.push(100 * t.ms / t.span);
    selves.push(new Map([...t.self].map(([name, us]) => [name, us / 1000 / t.retraces])));
    await page.close();
  }
  // The floor.
  const floor = await browser.newPage();
  await floor.setContent(`<body style="margin:0;background:#000"><canvas width="640" height="480"
    style="width:${canvasSize[0]}px;height:${canvasSize[1]}px;image-rendering:pixelated"></canvas>`);
  await floor.evaluate((frameMs) => {
    const context = document.querySelector("canvas").getContext("2d",
      { alpha: false, desynchronized: true });
    const image = context.createImageData(640, 480), pixels = new Uint32Array(image.data.buffer);
    context.fillRect(0, 0, 640, 480);
    let k = 0;
    const frame = () => {
      ++k;
      for (let y = 133; y < 333; ++y) {
        for (let x = 299; x < 619; ++x) pixels[y * 640 + x] = 0xff000000 | ((x + y + k) & 255) << 8;
      }
      context.putImageData(image, 0, 0, 299, 133, 320, 200);
      setTimeout(frame, 3 * frameMs);
    };
    frame();
  }, kFrameMs);
  await floor.waitForTimeout(500);
  const floorCpu0 = processCpu(browserPid), floorWall0 = process.hrtime.bigint();
  await floor.waitForTimeout(2000 * runs);
  const floorCpu1 = processCpu(browserPid), floorWall = Number(process.hrtime.bigint() - floorWall0) / 1e9;
  const floorBusy = await tracedBusy(floor, 2000);
  await floor.close();

  // The big pick.
  const big = fs.mkdtempSync(path.join(os.tmpdir(), "qv7measure-"));
  const line = "The party's info text, a line of it as an organiser would write it...\r\n";
  fs.writeFileSync(path.join(big, "qv7_inf.dat"), line.repeat(Math.ceil(30e6 / line.length)));
  fs.copyFileSync(path.join(webDir, "qv7_inv.dat"), path.join(big, "qv7_inv.dat"));
  const stalls = [];
  for (let i = 0; i < Math.min(runs, 5); ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => qv7.presents.length >= 2);
    await page.evaluate(() => {
      delete document.body.dataset.status;
      window.longest = 0;
      let last = performance.now();
      const tick = () => {
        const now = performance.now();
        window.longest = Math.max(window.longest, now - last);
        last = now;
        window.ticker = setTimeout(tick, 0);
      };
      tick();
    });
    await page.setInputFiles("#files", ["qv7_inv.dat", "qv7_inf.dat"].map((n) => path.join(big, n)));
    await page.waitForFunction(() => qv7.presents.length >= 2 && document.body.dataset.info);
    await page.focus("#screen");
    for (let n = 0; n < 100 && !(await page.$("body[data-status]")); ++n) {
      await page.keyboard.press("Space");
      await page.waitForTimeout(200);
    }
    await page.waitForSelector("body[data-status='5']", { timeout: 1000 });
    stalls.push(await page.evaluate(() => window.longest));
    await page.close();
  }
  fs.rmSync(big, { recursive: true, force: true });
  await browser.close();
  server.close();
  console.log(`longest stall of the page's thread picking a 30 MB text, to the program's end: ` +
    `median ${median(stalls).toFixed(1)} ms, most ${Math.max(...stalls).toFixed(1)} ms`);
  console.log(`navigation to the title's first frame: median ${median(starts).toFixed(1)} ms ` +
    `(${starts.map((s) => s.toFixed(0)).join(" ")})`);
  console.log(`the canvas draws with ${drawing}` +
    (gpuPaths ? " (chromium's GPU paths, the GPU emulated)" : ""));
  console.log(`while the intro animates (median (least-most) over ${runs} runs; load average ` +
    `${os.loadavg().map((l) => l.toFixed(2)).join(" ")}):`);
  console.log(`  main thread busy a retrace, from a trace: ${spread(mainBusy, 3)} ms ` +
    `(${median(mainShare).toFixed(2)} % of the thread's time)`);
  const names = [...new Set(selves.flatMap((m) => [...m.keys()]))];
  const shares = names.map((n) => [n, median(selves.map((m) => m.get(n) || 0))])
    .sort((a, b) => b[1] - a[1]).slice(0, 8);
  console.log(`    of which (self time, ms a retrace): ` +
    shares.map(([n, ms]) => `${n} ${ms.toFixed(3)}`).join(", "));
  console.log(`  renderer processes ${spread(renderer, 2)} % of a core, GPU process ` +
    `${spread(gpu, 2)} %, together ${spread(renderer.map((r, i) => r + gpu[i]), 2)} %`);
  console.log(`  the program's time a retrace (between its yields): ` +
    `${median(busyRetrace).toFixed(3)} ms; a slice: mean ${median(busyMeans).toFixed(3)} ms, ` +
    `maximum ${median(busyMaxes).toFixed(2)} ms`);
  console.log(`  yields a second: ${median(rates).toFixed(2)}`);
  console.log(`the floor, a bare 2D canvas of the same size with the animation window's rectangle ` +
    `put every third retrace: main thread busy a retrace ` +
    `${(floorBusy.ms / floorBusy.retraces).toFixed(3)} ms; renderer processes ` +
    `${(100 * (floorCpu1.renderer - floorCpu0.renderer) / floorWall).toFixed(2)} %, GPU process ` +
    `${(100 * (floorCpu1.gpu - floorCpu0.gpu) / floorWall).toFixed(2)} % of a core`);
})();
