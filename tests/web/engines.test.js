// The page in the other two engines a visitor may have: Firefox ESR (Debian's firefox-esr,
// driven over WebDriver BiDi by puppeteer-core) and WebKitGTK, Safari's engine (Debian's
// MiniBrowser through its WebKitWebDriver, WebDriver classic, on an X server of the test's
// own). For the folder page over HTTP and the single file from file://: the title as it
// reads, Space, Down and Esc as on the headless host, Run again, each file fetched once,
// and no error. A script put first into each page collects its errors and console errors,
// the same way in every engine (WebDriver classic has no console of its own).
// Run by scripts/web.sh test (QV7_WEB_DIR, QV7_HEADLESS, QV7PACK and NODE_PATH set there).
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { headlessPictures, differences, kWidth, kHeight } = require("./support.js");
const { firefox, webkit, startXvfb, until } = require("./drivers.js");

const webDir = process.env.QV7_WEB_DIR;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv7engines-"));
const kTitle = "QUANTUM VII \u00b7 THE SEVENTH";
const kCredits = "Code&Gfx by VRENK/Qmt\nSee ya at Thursday 27th of june...";

// Put first into every page: its errors, whatever the engine.
const kCollector = "<script>window.errorsSeen = [];" +
  "addEventListener('error', (e) => errorsSeen.push(e.message || 'could not load ' + " +
  "(e.target.src || e.target.href)), true);" +
  "addEventListener('unhandledrejection', (e) => errorsSeen.push(String(e.reason)));" +
  "const consoleError = console.error; console.error = (...a) => { " +
  "errorsSeen.push(a.join(' ')); consoleError.apply(console, a); };</script>";
const withCollector = (html) => html.replace("<head>", "<head>" + kCollector);

let server, base, xvfb, display, folderPage, singleFile;

function serve() {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
  server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (name.endsWith("/")) name += "index.html";
    fs.readFile(path.join(webDir, path.normalize(name)), (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(name)] || "application/octet-stream" });
      response.end(name === "/index.html" ? withCollector(data.toString("utf8")) : data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    base = "http://127.0.0.1:" + server.address().port;
    resolve();
  }));
}

before(async () => {
  await serve();
  ({ xvfb, display } = await startXvfb());
  folderPage = base + "/";
  const out = path.join(work, "invitation.html");
  const made = spawnSync(process.env.QV7PACK, ["page", "-o", out, "--web", webDir], { encoding: "utf8" });
  assert.equal(made.status, 0, made.stderr);
  fs.writeFileSync(out, withCollector(fs.readFileSync(out, "utf8")));
  singleFile = pathToFileURL(out).href;
});

after(() => {
  if (server) server.close();
  if (xvfb) xvfb.kill();
  fs.rmSync(work, { recursive: true, force: true });
});

// The canvas's pixels, as support.js's canvasPixels takes them.
const kPixels = "const copy = document.createElement('canvas'); copy.width = " + kWidth +
  "; copy.height = " + kHeight + "; const c = copy.getContext('2d');" +
  "c.drawImage(document.getElementById('screen'), 0, 0);" +
  "const data = c.getImageData(0, 0, copy.width, copy.height).data; let s = '';" +
  "for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));" +
  "return btoa(s);";

async function waitForPicture(browser, expected, what) {
  let found = [];
  for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
    found = differences(Buffer.from(await browser.run(kPixels), "base64"), expected);
    if (found.length === 0) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(what + ": " + found.length + " pixels differ, first at " + found[0]);
}

for (const [engine, launch] of [["Firefox ESR", firefox], ["WebKitGTK", () => webkit(display)]]) {
  for (const [kind, url, files] of [
    ["the folder page", () => folderPage, ["page.js", "qv7_inf.dat", "qv7_inv.dat", "qv7inv.js", "qv7inv.wasm"]],
    ["the single file from file://", () => singleFile, []],
  ]) {
    test(`${engine}, ${kind}: the title, Space, Down and Esc as on the headless host, Run ` +
         "again; each file fetched once, no error", async () => {
      const viewer = headlessPictures(webDir, "40:Space,60:Down,100:Esc", [55, 90]);
      const browser = await launch();
      try {
        await browser.open(url());
        await until(browser, "return window.qv7 && qv7.presents.length >= 2", "the title");
        assert.equal(await browser.run("return document.title"), kTitle);
        assert.equal(await browser.run("return document.activeElement.id"), "screen");
        await browser.press("Space");
        await waitForPicture(browser, viewer[55], "the viewer after Space");
        await browser.press("ArrowDown");
        await waitForPicture(browser, viewer[90], "the viewer after Space and Down");
        await browser.press("Escape");
        await until(browser, "return document.body.dataset.status === '0'", "the end");
        assert.equal((await browser.run("return document.getElementById('text').textContent")).trim(), kCredits);
        await browser.press("Space");  // runs it again
        await until(browser, "return !document.body.dataset.status && qv7.presents.length >= 2", "the run again");
        const fetched = await browser.run("return performance.getEntriesByType('resource')" +
          ".map((e) => e.name).filter((n) => !n.startsWith('data:'))");
        assert.deepEqual(fetched.map((n) => n.slice(n.lastIndexOf("/") + 1)).sort(), files);
        assert.deepEqual(await browser.run("return errorsSeen"), []);
      } finally {
        await browser.close();
      }
    });
  }
}
