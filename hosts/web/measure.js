// Measures the web page in Debian's chromium (headless), on the default demo in build/web, or
// the single file FILE.html (qv7pack page) opened from the disk:
// - size: qv7inv.wasm and all the page's scripts gzipped (level 9), the data files excluded;
// - start: navigation start to the present of retrace 1, the first frame with the title;
// - busy: the page's time between two yields of the program (its work and the present of each
//   retrace) while the intro animates, and the yields a second (59.94 at one a retrace);
// - a big pick: the longest stall of the page's thread (the longest gap between the ticks of a
//   zero timeout) from picking the archive and a 30 MB info text to the program's end (Space
//   takes it to the viewer, which refuses a text of so many lines with "Not enough memory (3)").
// Usage: scripts/web.sh build && NODE_PATH=build/npm/tests/node_modules node hosts/web/measure.js
//        [RUNS] [FILE.html]
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { chromium } = require("playwright-core");

const webDir = path.join(__dirname, "..", "..", "build", "web");
const runs = Number(process.argv[2] || 10);
const single = process.argv[3] ? require("node:url").pathToFileURL(process.argv[3]).href : null;

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

(async () => {
  let total = 0;
  const program = ["qv7inv.wasm", ...fs.readdirSync(webDir).filter((n) => n.endsWith(".js"))];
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
  const url = single || `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: fs.existsSync("/usr/lib/chromium/chromium") ? "/usr/lib/chromium/chromium"
      : "/usr/bin/chromium",
    args: process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  const starts = [], busyMeans = [], busyMaxes = [], rates = [];
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => qv7.presents.length >= 2);
    starts.push(await page.evaluate(() => qv7.presents[1]));
    // The title animates: reset the counts, then two seconds of it.
    const since = await page.evaluate(() => {
      qv7.busy = { count: 0, total: 0, max: 0 };
      return performance.now();
    });
    await page.waitForTimeout(2000);
    const b = await page.evaluate((t) => ({ ...qv7.busy, seconds: (performance.now() - t) / 1000 }),
      since);
    busyMeans.push(b.total / b.count);
    busyMaxes.push(b.max);
    rates.push(b.count / b.seconds);
    await page.close();
  }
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
  console.log(`busy a retrace while the intro animates: median of means ` +
    `${median(busyMeans).toFixed(3)} ms, median of maxima ${median(busyMaxes).toFixed(2)} ms`);
  console.log(`yields a second: median ${median(rates).toFixed(2)}`);
})();
