// Measures the web page in Firefox ESR and WebKitGTK as tools/measure/web.js does in chromium,
// with what their drivers let a script see (tests/web/drivers.js): on the default demo in
// build/web served here, or the single file FILE.html from the disk,
// - start: navigation start to the present of retrace 1, the first frame with the title;
// - while the intro animates, over two seconds: the CPU of all the browser's processes (user +
//   system time from /proc over wall time; for WebKitGTK the X server's apart), the program's
//   time a retrace (between its yields) and the yields a second;
// - how the canvas draws (WebGL 2 or 2D; ?screen= chooses, as on the page).
// The medians and ranges are over RUNS browsers (5), each started afresh.
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { firefox, webkit, startXvfb } = require("../../tests/web/drivers.js");

const kUsage = `usage: scripts/web.sh build && NODE_PATH=build/npm/tests/node_modules \\
         node tools/measure/engines.js firefox|webkit [RUNS] [FILE.html] [--query=QUERY]
  --query=QUERY  added to the page's address: screen=webgl2 or screen=2d chooses how it draws`;
const webDir = path.join(__dirname, "..", "..", "build", "web");
const options = process.argv.slice(2).filter((a) => a.startsWith("--"));
const [engine, runsArgument, file] = process.argv.slice(2).filter((a) => !a.startsWith("--"));
const query = (options.find((a) => a.startsWith("--query=")) || "").slice("--query=".length);
if (!["firefox", "webkit"].includes(engine) || options.some((a) => !a.startsWith("--query=")) ||
    !(Number(runsArgument || 5) > 0)) {
  console.log(kUsage);
  process.exit(options.includes("--help") ? 0 : 64);
}
const runs = Number(runsArgument || 5);
const single = file ? require("node:url").pathToFileURL(path.resolve(file)).href : null;

// User + system seconds of `root` and every process under it, and by the processes' names.
function treeCpu(root) {
  const parents = new Map(), seconds = new Map(), names = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), Number(fields[1]));
      names.set(Number(entry), stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")));
      seconds.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch (e) {
      continue;
    }
  }
  const total = { all: 0 };
  for (const [pid, s] of seconds) {
    for (let p = pid, depth = 0; p > 1 && depth < 8; p = parents.get(p) || 0, ++depth) {
      if (p === root) {
        total.all += s;
        total[names.get(pid)] = (total[names.get(pid)] || 0) + s;
        break;
      }
    }
  }
  return total;
}

// The % of a core each kind of process took between the `before` and `after` of treeCpu.
function shares(before, after, seconds) {
  const out = {};
  for (const name of Object.keys(after)) out[name] = ((after[name] - (before[name] || 0)) / seconds) * 100;
  return out;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const spread = (v, d) => `${median(v).toFixed(d)} (${Math.min(...v).toFixed(d)}-${Math.max(...v).toFixed(d)})`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (name.endsWith("/")) name += "index.html";
    fs.readFile(path.join(webDir, path.normalize(name)), (error, data) => {
      response.writeHead(error ? 404 : 200, { "Content-Type": types[path.extname(name)] || "application/octet-stream" });
      response.end(error ? undefined : data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = (single || `http://127.0.0.1:${server.address().port}/`) + (query ? "?" + query : "");
  const x = engine === "webkit" ? await startXvfb() : null;
  const starts = [], cpu = [], xCpu = [], busy = [], rates = [], parts = {};
  let drawing = "";
  for (let run = 0; run < runs; ++run) {
    const browser = engine === "firefox" ? await firefox() : await webkit(x.display);
    try {
      await browser.open(url);
      for (let waited = 0; !(await browser.run("return window.qv7 && qv7.presents.length >= 2")); waited += 50) {
        if (waited > 20000) throw new Error("no title after 20 s");
        await sleep(50);
      }
      starts.push(await browser.run("return qv7.presents[1]"));
      drawing = await browser.run("return qv7.screen");
      await sleep(1000);  // the intro animating
      const before = { cpu: treeCpu(browser.pid), x: x ? treeCpu(x.xvfb.pid) : 0, at: Date.now(),
        page: await browser.run("return [qv7.busy.count, qv7.busy.total]") };
      await sleep(2000);
      const page = await browser.run("return [qv7.busy.count, qv7.busy.total]");
      const seconds = (Date.now() - before.at) / 1000;
      const share = shares(before.cpu, treeCpu(browser.pid), seconds);
      cpu.push(share.all);
      for (const [name, value] of Object.entries(share)) {
        if (name !== "all") (parts[name] = parts[name] || []).push(value);
      }
      if (x) xCpu.push(shares(before.x, treeCpu(x.xvfb.pid), seconds).all);
      const yields = page[0] - before.page[0];
      rates.push(yields / seconds);
      busy.push((page[1] - before.page[1]) / Math.max(1, yields));
    } finally {
      await browser.close();
    }
  }
  server.close();
  if (x) x.xvfb.kill();
  console.log(`${engine === "firefox" ? "Firefox ESR" : "WebKitGTK"}, ${single ? "the single file" : "the folder page"}` +
    `${query ? " ?" + query : ""}, ${runs} runs (median (least-most); load average ` +
    `${require("node:os").loadavg()[0].toFixed(1)}):`);
  console.log(`  navigation to the title's first frame: ${spread(starts, 1)} ms`);
  console.log(`  the canvas draws with ${drawing}`);
  console.log(`  while the intro animates: the browser's processes ${spread(cpu, 1)} % of a core` +
    (x ? `, the X server ${spread(xCpu, 1)} %` : ""));
  console.log("    by process: " + Object.entries(parts).filter(([, v]) => median(v) >= 0.5)
    .map(([name, v]) => `${name} ${median(v).toFixed(1)} %`).join(", "));
  console.log(`  the program's time a slice (between its yields): ${spread(busy, 3)} ms; yields a second: ` +
    `${median(rates).toFixed(2)}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
