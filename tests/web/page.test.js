// The web page in a real browser: Playwright driving Debian's chromium headless against the
// page in build/web, served here over HTTP. The canvas is compared pixel for pixel, through the
// DAC, with the headless host's dumps of the same scenes.
// Run by scripts/web.sh test (QV7_WEB_DIR, QV7_HEADLESS and NODE_PATH set there).
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const {
  launchBrowser, headlessPictures, canvasPixels, differences, assertSame, waitForPicture, laidLetters,
  shownText, openIn,
} = require("./support.js");

const webDir = process.env.QV7_WEB_DIR;
const headlessBinary = process.env.QV7_HEADLESS;
const kArchive = "qv7_inv.dat", kInfo = "qv7_inf.dat", kFarewell = "qv7_end.dat";
// The title's animation window.
const kWindow = { left: 299, top: 133, right: 618, bottom: 332 };
const kCredits = "Code&Gfx by VRENK/Qmt\nSee ya at Thursday 27th of june...";

let server, base, browser;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv7web-"));

// The page's folder over HTTP; under /missing/ the same folder without the archive, under
// /farewell/ the same folder with an organiser's farewell beside the other two files, under
// /party/ the same folder with the organiser's own text beside the files (each listed in the
// page's data-optional-files, as an organiser who copies them there lists them), under
// /noinfo/ without the info text.
const farewell = Buffer.from("Tsch\x81ss!\r\nSee you at Easter 2027\r\n", "latin1");
const kFarewellText = "Tsch\u00fcss!\nSee you at Easter 2027";
const kPartyText = "Party by the \u0141ake \u2014 2027\nhttps://lake.example.org\n";
function serve() {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
  server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    let dir = webDir;
    let optional = "";
    if (name.startsWith("/missing/")) {
      name = name.slice("/missing".length);
      if (name === "/" + kArchive) name = "/nothing-here";
    }
    if (name.startsWith("/noinfo/")) {
      name = name.slice("/noinfo".length);
      if (name === "/" + kInfo) name = "/nothing-here";
    }
    if (name.startsWith("/farewell/")) {
      name = name.slice("/farewell".length);
      optional = kFarewell;
      if (name === "/" + kFarewell) {
        response.writeHead(200, { "Content-Type": "application/octet-stream" });
        response.end(farewell);
        return;
      }
    }
    if (name.startsWith("/party/")) {
      name = name.slice("/party".length);
      optional = "qv7_inf.txt";
      if (name === "/qv7_inf.txt") {
        response.writeHead(200, { "Content-Type": "text/plain; charset=utf-8" });
        response.end(kPartyText);
        return;
      }
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(dir, path.normalize(name));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
      response.end(name === "/index.html" ?
        data.toString("utf8").replace('data-optional-files=""', `data-optional-files="${optional}"`) : data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    base = "http://127.0.0.1:" + server.address().port;
    resolve();
  }));
}

before(async () => {
  await serve();
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function openPage(query = "", prefix = "/") {
  return openIn(browser, base + prefix + query);
}

const demoDir = () => webDir;

// Each of the page's ways of drawing: WebGL 2 (in software where the machine has no GPU) and the
// 2D canvas, which the page takes without a GPU.
for (const screen of ["webgl2", "2d"]) {
test(`test mode, ${screen}: the loading screen, the title and its frames equal the headless dumps`, async () => {
  const keys = "40:Space,45:Esc";
  const holds = [0, 1, 4, 7, 34];
  const expected = headlessPictures(demoDir(), keys, holds);
  const page = await openPage("?test&screen=" + screen + "&keys=" + keys + "&hold=" + holds.join(","));
  assert.equal(await page.evaluate(() => qv7.screen), screen);
  for (const n of holds) {
    await page.waitForSelector("body[data-held='" + n + "']");
    assertSame(await canvasPixels(page), expected[n], "retrace " + n);
    await page.evaluate(() => qv7.resume());
  }
  await page.waitForSelector("body[data-status='0']");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Each retrace draws only the rectangle that changed: the viewer's text window as it scrolls, a
// line at a time, and the pictures around it, equal the headless dumps at every held retrace.
test(`test mode, ${screen}: the scrolling viewer, drawn rectangle by rectangle, equals the headless dumps`, async () => {
  const keys = "40:Space,60:Down,61:Down,62:PgDn,64:Up,90:Esc";
  const holds = [45, 60, 61, 62, 63, 64, 65, 80];
  const expected = headlessPictures(demoDir(), keys, holds);
  const page = await openPage("?test&screen=" + screen + "&keys=" + keys + "&hold=" + holds.join(","));
  for (const n of holds) {
    await page.waitForSelector("body[data-held='" + n + "']");
    assertSame(await canvasPixels(page), expected[n], "retrace " + n);
    await page.evaluate(() => qv7.resume());
  }
  await page.waitForSelector("body[data-status='0']");
  assert.deepEqual(page.errors, []);
  await page.close();
});
}

test("webgl2: a lost context comes back with the picture it showed", async () => {
  const keys = "40:Space,45:Esc";
  const expected = headlessPictures(demoDir(), keys, [34])[34];
  const page = await openPage("?test&screen=webgl2&keys=" + keys + "&hold=34");
  await page.waitForSelector("body[data-held='34']");
  const lose = await page.evaluateHandle(() =>
    document.getElementById("screen").getContext("webgl2").getExtension("WEBGL_lose_context"));
  await page.evaluate((l) => new Promise((resolve) => {
    document.getElementById("screen").addEventListener("webglcontextlost", resolve, { once: true });
    l.loseContext();
  }), lose);
  await page.evaluate((l) => new Promise((resolve) => {
    document.getElementById("screen").addEventListener("webglcontextrestored", () => setTimeout(resolve, 0),
      { once: true });
    l.restoreContext();
  }), lose);
  assertSame(await canvasPixels(page), expected, "retrace 34 after the context came back");
  await page.evaluate(() => qv7.resume());
  await page.waitForSelector("body[data-status='0']");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("real clock: the title outside the animation window, and the animation runs", async () => {
  const expected = headlessPictures(demoDir(), "40:Space,45:Esc", [1])[1];
  const page = await openPage();
  await page.waitForFunction(() => qv7.presents.length >= 3);
  const first = await canvasPixels(page);
  assertSame(first, expected, "the title", kWindow, false);
  await page.waitForFunction(() => qv7.presents.length >= 6);
  const later = await canvasPixels(page);
  assert.ok(differences(first, later, kWindow, true).length > 0, "the animation window changes");
  assertSame(later, expected, "the title later", kWindow, false);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  await page.close();
});

test("real clock: Space, Down, Esc: the viewer as on the headless host, then the credits", async () => {
  const viewer = headlessPictures(demoDir(), "40:Space,60:Down,100:Esc", [55, 90]);
  const page = await openPage();
  await page.waitForFunction(() => qv7.presents.length >= 2);
  const scroll = await page.evaluate(() => window.scrollY);
  await page.keyboard.press("Space");
  await waitForPicture(page, viewer[55], "the viewer after Space");
  await page.keyboard.press("ArrowDown");
  await waitForPicture(page, viewer[90], "the viewer after Space and Down");
  assert.equal(await page.evaluate(() => window.scrollY), scroll, "the page did not scroll");
  await page.keyboard.press("Escape");
  await page.waitForSelector("body[data-status='0']");
  assert.equal(await page.isVisible("#screen"), false);
  const text = await page.textContent("#text");
  assert.equal(text.trim(), kCredits);
  assert.match(await page.textContent("#status"), /exit status 0/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The viewer's still picture: the page sleeps past its retraces, the program yielding a few
// times a second. A key ends such a sleep when it comes: its effect shows well before the sleep
// would have ended (at least one of three keys falls early enough in its sleep to show it), and
// never after it. The keys move the text as on the headless host.
test("real clock: a still picture sleeps past its retraces, and a key ends the sleep", async () => {
  const moved = headlessPictures(demoDir(), "40:Space,100:Down,200:Down,300:Up,400:Esc", [350])[350];
  const kFrameMs = 800 * 525 / 25175000 * 1000;
  const page = await openPage();
  await page.waitForFunction(() => qv7.presents.length >= 2);
  await page.keyboard.press("Space");
  await page.evaluate(() => window.addEventListener("keydown", () => {
    window.lastKey = { at: performance.now(), sleepEnd: qv7.sleepEnd };
  }));
  let endedEarly = 0;
  for (const key of ["ArrowDown", "ArrowDown", "ArrowUp"]) {
    await page.waitForTimeout(2500);  // still long enough for the longest sleeps
    const yields = await page.evaluate(async () => {
      const before = qv7.busy.count;
      await new Promise((resolve) => setTimeout(resolve, 1000));
      qv7.presents = [];
      return qv7.busy.count - before;
    });
    assert.ok(yields <= 6, `${yields} yields in the still second before ${key}`);
    await page.keyboard.press(key);
    await page.waitForFunction(() => qv7.presents.length >= 1);
    const { shown, pressed, sleepEnd } = await page.evaluate(() => ({
      shown: qv7.presents[0], pressed: window.lastKey.at, sleepEnd: window.lastKey.sleepEnd,
    }));
    assert.ok(sleepEnd > 0, `the program slept when ${key} came`);
    assert.ok(shown <= Math.max(sleepEnd, pressed) + 4 * kFrameMs, `${key} waited beyond its sleep`);
    if (shown + 3 * kFrameMs < sleepEnd) ++endedEarly;
  }
  assert.ok(endedEarly >= 1, "no key ended its sleep early");
  await waitForPicture(page, moved, "the viewer after Down, Down, Up");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the info text below the canvas is qv7_inf.dat decoded from CP437", async () => {
  const bytes = fs.readFileSync(path.join(demoDir(), kInfo));
  // Python's cp437 codec is the oracle (the text has no control codes but CR LF).
  const expected = execFileSync("python3", ["-c",
    "import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('cp437')" +
    ".replace('\\r\\n', '\\n').encode('utf-8'))"], { input: bytes }).toString("utf8");
  const page = await openPage();
  await page.waitForFunction(() => document.getElementById("info").textContent.length > 0);
  assert.equal(await shownText(page), expected);
  await page.close();
});

test("the organiser's qv7_inf.txt beside the page is the text below the canvas and its title", async () => {
  const page = await openPage("", "/party/");
  await page.waitForFunction(() => document.getElementById("info").textContent.startsWith("Party"));
  assert.equal(await shownText(page), kPartyText);
  assert.equal(await page.getAttribute("#info a", "href"), "https://lake.example.org");
  assert.equal(await page.title(), "Party by the \u0141ake \u2014 2027");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a picked archive whose text laid letters into free codes decodes the text below the " +
     "canvas through them; the page's own, through code page 437", async () => {
  const dir = fs.mkdtempSync(path.join(work, "laid-"));
  const expected = laidLetters(dir, webDir);
  const page = await openPage("?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  const pick = async (name, file, starts) => {
    await page.setInputFiles("#files", [{ name, mimeType: "application/octet-stream",
      buffer: fs.readFileSync(path.join(dir, file)) }]);
    await page.waitForFunction((s) => document.getElementById("info").textContent.startsWith(s), starts);
    await page.waitForSelector("body[data-status='0']");
  };
  await pick("Qv7_Inf.DAT", kInfo, "Zapraszamy: \u263a");
  assert.equal(await shownText(page), "Zapraszamy: \u263a \u263b \u2665 \u00f3!\n\n\n");
  await pick("QV7_INV.DAT", kArchive, "Zapraszamy: \u0142");
  assert.equal(await shownText(page), expected);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A pair of files of its own: the default archive with its first two frames swapped, and an
// info text of two lines. The folder has them as the program names them, for the headless
// host; its "upload" folder has them in other cases, as a visitor's files may be named.
function ownPair() {
  const dir = fs.mkdtempSync(path.join(work, "own-"));
  const archive = Buffer.from(fs.readFileSync(path.join(demoDir(), kArchive)));
  const kFrames = 4096 + 768, kFrameBytes = 64000;
  const frame0 = Buffer.from(archive.subarray(kFrames, kFrames + kFrameBytes));
  archive.copy(archive, kFrames, kFrames + kFrameBytes, kFrames + 2 * kFrameBytes);
  frame0.copy(archive, kFrames + kFrameBytes);
  const info = Buffer.from("Our own party\r\n\x10 \xe0\xe1\r\n", "latin1");
  fs.writeFileSync(path.join(dir, kArchive), archive);
  fs.writeFileSync(path.join(dir, kInfo), info);
  fs.mkdirSync(path.join(dir, "upload"));
  fs.writeFileSync(path.join(dir, "upload", "QV7_INV.DAT"), archive);
  fs.writeFileSync(path.join(dir, "upload", "Qv7_Inf.dat"), info);
  return dir;
}

test("missing archive: the page says so; picked and dropped files run instead", async () => {
  const own = ownPair();
  const keys = "40:Space,45:Esc";
  const expected = headlessPictures(own, keys, [4])[4];
  const standard = headlessPictures(demoDir(), keys, [4])[4];
  assert.ok(differences(expected, standard).length > 0);

  const page = await openPage("?test&keys=" + keys + "&hold=4", "/missing/");
  await page.waitForSelector("body[data-status='0']");
  const message = await page.textContent("#message");
  assert.match(message, /qv7_inv\.dat could not be fetched from http:\/\/127\.0\.0\.1:\d+\/missing\/qv7_inv\.dat \(404/);
  assert.equal(await page.getAttribute("body", "data-missing"), kArchive);

  // Picked with the file input.
  await page.setInputFiles("#files", ["QV7_INV.DAT", "Qv7_Inf.dat"].map((n) => path.join(own, "upload", n)));
  await page.waitForSelector("body[data-held='4']");
  assertSame(await canvasPixels(page), expected, "the picked archive at retrace 4");
  assert.equal(await shownText(page), "Our own party\n\u25ba \u03b1\u00df\n");
  await page.evaluate(() => qv7.resume());
  await page.waitForSelector("body[data-status='0']");
  await page.close();

  // Dropped on the page.
  const dropPage = await openPage("?test&keys=" + keys + "&hold=4", "/missing/");
  await dropPage.waitForSelector("body[data-status='0']");
  const files = ["QV7_INV.DAT", "Qv7_Inf.dat"].map((n) => ({
    name: n, data: fs.readFileSync(path.join(own, "upload", n)).toString("base64"),
  }));
  const transfer = await dropPage.evaluateHandle((list) => {
    const t = new DataTransfer();
    for (const f of list) {
      const bytes = Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0));
      t.items.add(new File([bytes], f.name));
    }
    return t;
  }, files);
  await dropPage.dispatchEvent("main", "drop", { dataTransfer: transfer });
  await dropPage.waitForSelector("body[data-held='4']");
  assertSame(await canvasPixels(dropPage), expected, "the dropped archive at retrace 4");
  assert.deepEqual(dropPage.errors, [
    "console: Failed to load resource: the server responded with a status of 404 (Not Found)"]);
  await dropPage.close();
});

test("the farewell beside the page, or given by the visitor, replaces the credit lines", async () => {
  const page = await openPage("?test&keys=40:Space,45:Esc", "/farewell/");
  await page.waitForSelector("body[data-status='0']");
  assert.equal((await page.textContent("#text")).trim(), kFarewellText);
  assert.equal(await page.getAttribute("body", "data-missing"), "");
  assert.equal(await page.textContent("#message"), "", "a farewell is never missed");
  await page.close();

  const own = await openPage("?test&keys=40:Space,45:Esc");
  await own.waitForSelector("body[data-status='0']");
  assert.equal((await own.textContent("#text")).trim(), kCredits);
  await own.setInputFiles("#files", [{ name: "QV7_END.DAT", mimeType: "application/octet-stream",
    buffer: farewell }]);
  await own.waitForFunction(() => document.getElementById("text").textContent.includes("Easter"));
  assert.equal((await own.textContent("#text")).trim(), kFarewellText);
  assert.deepEqual(own.errors, []);
  await own.close();
});

test("the canvas: focused at load, whole multiples of 640x480, fullscreen with Alt+Enter", async () => {
  const page = await openPage();
  await page.waitForFunction(() => qv7.presents.length >= 1);
  const size = () => page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return [r.width * devicePixelRatio, r.height * devicePixelRatio];
  });
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  assert.deepEqual(await size(), [640, 480]);
  await page.setViewportSize({ width: 1400, height: 1100 });
  await page.waitForFunction(() => document.getElementById("screen").clientWidth === 1280);
  assert.deepEqual(await size(), [1280, 960]);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage");
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a damaged archive: the program's message and exit status, as on the headless host", async () => {
  const dir = fs.mkdtempSync(path.join(work, "damaged-"));
  const archive = fs.readFileSync(path.join(demoDir(), kArchive)).subarray(0, 1000);
  fs.writeFileSync(path.join(dir, kArchive), archive);
  const headless = spawnSync(headlessBinary, [], { cwd: dir, encoding: "latin1" });
  assert.equal(headless.status, 7);
  const expected = headless.stdout.replace(/\r/g, "").trim();
  assert.match(expected, /damaged/);

  const page = await openPage("?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  await page.setInputFiles("#files", [{ name: kArchive, mimeType: "application/octet-stream",
    buffer: archive }]);
  await page.waitForSelector("body[data-status='7']");
  assert.equal((await page.textContent("#text")).trim(), expected);
  assert.match(await page.textContent("#status"), /exit status 7/);
  await page.close();
});

test("?memory=MB sets the PC's memory: a text bitmap a 2 MB PC cannot hold ends with status 5", async () => {
  const archive = fs.readFileSync(path.join(demoDir(), kArchive));
  const page = await openPage("?memory=2&test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  await page.setInputFiles("#files", [
    { name: kArchive, mimeType: "application/octet-stream", buffer: archive },
    { name: kInfo, mimeType: "text/plain", buffer: Buffer.from("\r".repeat(145), "latin1") },
  ]);
  await page.waitForSelector("body[data-status='5']");
  assert.equal((await page.textContent("#text")).trim(), "ERROR : Not enough memory (3)...");
  await page.close();
});

test("a hidden tab holds the clock; shown again, the intro goes on", async () => {
  const page = await openPage();
  await page.waitForFunction(() => qv7.presents.length >= 2);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  // The yield under way ends, finds the tab hidden and waits.
  await page.waitForSelector("body[data-waits-for-tab]", { state: "attached" });
  const held = await page.evaluate(() => qv7.busy.count);
  // A third of a second in which a running program would yield about twenty times; the page
  // has said that it waits, so a yield here is a fault, never a late one.
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => qv7.busy.count), held, "no retrace while hidden");
  assert.equal(await page.getAttribute("body", "data-waits-for-tab"), "");
  await setHidden(false);
  await page.waitForFunction((n) => qv7.busy.count > n + 5, held);
  assert.equal(await page.getAttribute("body", "data-waits-for-tab"), null);
  // What was drawn before and after the hold adds up to the title, as on the headless host.
  const title = headlessPictures(demoDir(), "40:Space,45:Esc", [1])[1];
  assertSame(await canvasPixels(page), title, "the title after the hold", kWindow, false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The headless host's picture after Space and `downs` Downs, ten retraces apart.
function afterDowns(downs) {
  let keys = "40:Space";
  for (let k = 1; k <= downs; ++k) keys += "," + (50 + 10 * k) + ":Down";
  const at = 60 + 10 * downs;
  keys += "," + (at + 1) + ":Esc";
  return headlessPictures(demoDir(), keys, [at])[at];
}

test("?show&intro=2&step=0.5: after the button, the text by itself to its end, then again", async () => {
  const title = headlessPictures(demoDir(), "40:Space,45:Esc", [1])[1];
  const end = afterDowns(200);  // the text at its end: far more Downs than it takes
  const page = await openPage("?show&intro=2&step=0.5");
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => qv7.presents.length), 0, "nothing runs before the button");
  await page.click("#show");
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage");
  await page.waitForFunction(() => qv7.presents.length >= 3);
  assertSame(await canvasPixels(page), title, "the title", kWindow, false);
  await waitForPicture(page, end, "the end of the text, held", 60);
  await page.waitForFunction(() => qv7.show.keys.some((k) => k.scan === 1), null, { timeout: 20000 });
  const keys = await page.evaluate(() => qv7.show.keys.filter((k) => k.run === 0).map((k) => [k.scan, k.at]));
  const scans = keys.map((k) => k[0]);
  const downs = scans.length - 2;
  assert.ok(downs > 3);
  assert.deepEqual(scans, [57, ...Array(downs).fill(80), 1], "Space, Downs, Esc");
  assert.ok(keys[0][1] >= 1900, "Space after the intro's two seconds, not " + keys[0][1]);
  for (let k = 2; k <= downs; ++k) assert.ok(keys[k][1] - keys[k - 1][1] >= 450, "a step apart");
  assert.ok(keys[downs + 1][1] - keys[downs][1] >= 4900, "the end held five seconds");
  assertSame(afterDowns(downs - 1), end, "the Downs but the last took the text to its end");
  assert.ok(differences(afterDowns(downs - 2), end).length > 0, "each of them moved it");

  await page.waitForSelector("body[data-runs='1']");
  const credits = await page.evaluate(() => qv7.show.outputs[0]);
  assert.equal(credits.replace(/\r/g, "").trim(), kCredits);
  await page.waitForFunction(() => qv7.presents.length >= 3);
  assertSame(await canvasPixels(page), title, "the next run's title", kWindow, false);
  assert.equal(await page.isVisible("#text"), false, "no text screen between runs");
  assert.equal(await page.evaluate(() => document.fullscreenElement?.id), "stage");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Starts a zero-timeout ticker in the page: window.longest is then the longest stall of the
// page's thread since.
function watchStalls(page) {
  return page.evaluate(() => {
    window.longest = 0;
    let last = performance.now();
    const tick = () => {
      const now = performance.now();
      window.longest = Math.max(window.longest, now - last);
      last = now;
      setTimeout(tick, 0);
    };
    tick();
  });
}

// Picks `paths` and waits for the run that they start to end (its status) and for the text
// below the canvas to be laid out.
async function pickAndRun(page, paths) {
  await page.evaluate(() => {
    delete document.body.dataset.status;
    delete document.body.dataset.info;
  });
  await page.setInputFiles("#files", paths);
  await page.waitForSelector("body[data-status][data-info]", { timeout: 120000 });
  return page.evaluate(() => ({
    status: document.body.dataset.status,
    text: document.getElementById("text").textContent.trim(),
    info: document.getElementById("info").textContent,
    longest: window.longest,
  }));
}

function bigText(dir, megabytes) {
  const line = "The party's info text, a line of it as an organiser would write it...\r\n";
  const file = path.join(dir, kInfo);
  const chunk = Buffer.from(line.repeat(Math.ceil((1 << 20) / line.length)), "latin1");
  const fd = fs.openSync(file, "w");
  for (let i = 0; i < megabytes; ++i) fs.writeSync(fd, chunk);
  fs.closeSync(fd);
  return { file, bytes: fs.statSync(file).size, line };
}

test("a 30 MB picked text: the page goes on, the text below shows what the viewer could", async (t) => {
  const dir = fs.mkdtempSync(path.join(work, "big-"));
  fs.copyFileSync(path.join(demoDir(), kArchive), path.join(dir, kArchive));
  const big = bigText(dir, 30);
  const page = await openPage("?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  await watchStalls(page);
  const run = await pickAndRun(page, [path.join(dir, kArchive), big.file]);
  t.diagnostic("longest stall of the page's thread: " + run.longest.toFixed(1) + " ms");
  assert.equal(run.status, "5");
  assert.equal(run.text, "ERROR : Not enough memory (3)...");
  // As many lines as a 64 MB PC has room for beside the text itself, then what was left out.
  const most = Math.floor((64 * 1048576 - 778806 - big.bytes) / 10240);
  const lines = run.info.split("\n");
  assert.equal(lines.length, most + 2);
  assert.equal(lines[0], big.line.trim());
  assert.equal(lines[most], "[" + (big.bytes - most * big.line.length).toLocaleString("en") +
    " more bytes of the text are not shown: on a PC of 64 MB the viewer has room for at most " +
    most.toLocaleString("en") + " lines.]");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a show whose archive is damaged ends with the program's message and status 7, no loop", async () => {
  const archive = fs.readFileSync(path.join(demoDir(), kArchive)).subarray(0, 1000);
  const page = await openPage("?show&intro=1");
  await page.click("#show");
  await page.waitForFunction(() => qv7.presents.length >= 1);
  await page.setInputFiles("#files", [{ name: kArchive, mimeType: "application/octet-stream",
    buffer: archive }]);
  await page.waitForSelector("body[data-status='7']");
  assert.match(await page.textContent("#text"), /damaged/);
  const presents = await page.evaluate(() => qv7.presents.length);
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => qv7.presents.length), presents, "no new run");
  assert.equal(await page.isVisible("#text"), true);
  assert.equal(await page.getAttribute("body", "data-runs"), null);
  await page.close();
});

test("a 300 MB picked text ends as the program ends without room for it", async (t) => {
  const dir = fs.mkdtempSync(path.join(work, "huge-"));
  fs.copyFileSync(path.join(demoDir(), kArchive), path.join(dir, kArchive));
  const huge = bigText(dir, 300);
  const page = await openPage("?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  await watchStalls(page);
  const run = await pickAndRun(page, [path.join(dir, kArchive), huge.file]);
  t.diagnostic("longest stall of the page's thread: " + run.longest.toFixed(1) + " ms");
  fs.rmSync(dir, { recursive: true, force: true });
  assert.equal(run.status, "0");
  assert.equal(run.text, kCredits);  // no room for the text: no viewer, the credits
  assert.equal(run.info, "[" + huge.bytes.toLocaleString("en") + " more bytes of the text are " +
    "not shown: the text does not fit the memory of a PC of 64 MB, so the viewer shows none of it.]\n");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the same file picked again after it changed starts a new run with it", async () => {
  const dir = fs.mkdtempSync(path.join(work, "again-"));
  const info = path.join(dir, kInfo);
  fs.writeFileSync(info, "First text\r\n");
  const page = await openPage("?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  assert.equal((await pickAndRun(page, [info])).info, "First text\n");
  fs.writeFileSync(info, "Second text\r\n");
  assert.equal((await pickAndRun(page, [info])).info, "Second text\n");
  await page.close();
});

test("?test without keys ends at the headless host's retrace limit", async () => {
  const page = await openPage("?test");
  await page.waitForSelector("body[data-status]", { timeout: 120000 });
  assert.equal(await page.getAttribute("body", "data-status"), "124");
  assert.match(await page.textContent("#status"),
    /qv7inv-web: run stopped at retrace 200000: the retrace limit was reached/);
  await page.close();
});

test("refused names are quoted, anything invisible in them shown", async () => {
  const page = await openPage("?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  await page.setInputFiles("#files", [
    { name: "qv7_inv.dat\u200b", mimeType: "application/octet-stream", buffer: Buffer.from("x") },
    { name: "my \"info\".txt", mimeType: "text/plain", buffer: Buffer.from("x") },
  ]);
  await page.waitForFunction(() => /^None of/.test(document.getElementById("message").textContent));
  assert.equal(await page.textContent("#message"), "None of qv7_inv.dat, qv7_inf.dat, qv7_end.dat was " +
    "among \"qv7_inv.dat\\u{200B}\", \"my \\\"info\\\".txt\": give the invitation's files by these names.");
  await page.close();
});

test("own files said plainly: one picked beside the page's other, or waited for", async () => {
  const ownInfo = Buffer.from("Our own party\r\n\r\n\r\n", "latin1");
  const page = await openPage("?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  await page.setInputFiles("#files", [{ name: "Qv7_Inf.DAT", mimeType: "text/plain", buffer: ownInfo }]);
  await page.waitForFunction(() => document.getElementById("info").textContent.startsWith("Our own"));
  assert.equal(await page.textContent("#message"),
    "Running your Qv7_Inf.DAT with this page's own qv7_inv.dat (yours are read in this page, " +
    "not uploaded).");
  assert.equal(await page.title(), "Our own party");
  await page.close();

  // A page without an info text of its own waits for the visitor's.
  const waiting = await openPage("?test&keys=40:Space,45:Esc", "/noinfo/");
  await waiting.waitForSelector("body[data-status='0']");
  assert.equal(await waiting.textContent("#message"), kInfo + " could not be fetched from " +
    base + "/noinfo/" + kInfo + " (404 Not Found). The intro runs; the info viewer has no text to show.");
  await waiting.setInputFiles("#files", [{ name: kInfo, mimeType: "text/plain", buffer: ownInfo }]);
  await waiting.waitForFunction(() => document.getElementById("message").textContent.startsWith("Running"));
  assert.equal(await waiting.textContent("#message"), "Running your " + kInfo + " with this page's own " +
    kArchive + " (yours are read in this page, not uploaded).");
  await waiting.waitForSelector("body[data-status='0']");
  await waiting.close();
});

// What a visitor meets around the picture: every file fetched once (the optional ones only when
// listed), no console error, the title and headings read joined, the controls marked English.
test("the folder page: each file fetched once, nothing probed, no console error; the title " +
     "and the spaced headings read joined", async () => {
  const page = await openPage();
  await page.waitForSelector("body[data-info='shown']", { state: "attached" });
  await page.waitForFunction(() => qv7.presents.length >= 3);
  const names = page.fetched.map((u) => new URL(u).pathname);
  assert.deepEqual([...names].sort(),
    ["/", "/page.js", "/qv7_inf.dat", "/qv7_inv.dat", "/qv7inv.js", "/qv7inv.wasm"]);
  assert.equal(await page.title(), "QUANTUM VII \u00b7 THE SEVENTH");
  const read = await page.$$eval("#info .joined", (all) => all.map((e) => e.textContent));
  assert.deepEqual(read.slice(0, 2), ["QUANTUM VII", "THE SEVENTH"]);
  assert.equal(await page.getAttribute("#info", "aria-label"), null);
  assert.equal(await page.getAttribute("#bar", "lang"), "en");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("Alt with either Enter toggles fullscreen; in fullscreen Esc reaches the program", async () => {
  const page = await openPage();
  await page.waitForFunction(() => qv7.presents.length >= 1);
  await page.keyboard.press("Alt+NumpadEnter");
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage");
  await page.keyboard.press("Alt+NumpadEnter");
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage");
  await page.keyboard.press("Space");
  await page.waitForTimeout(300);
  await page.keyboard.press("Escape");
  await page.waitForSelector("body[data-status='0']", { state: "attached" });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the canvas shows a focus ring when the keyboard brings it the focus", async () => {
  const page = await openPage();
  await page.waitForFunction(() => qv7.presents.length >= 1);
  await page.evaluate(() => document.getElementById("end").focus());
  await page.keyboard.press("Shift+Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  const outline = await page.evaluate(() => getComputedStyle(document.getElementById("screen")).outlineStyle);
  assert.equal(outline, "solid");
  await page.close();
});

// Reduced motion: the first run holds on the title with the animation's first frame until the
// button (or a key); the clock stands still meanwhile, and then the animation runs.
test("prefers-reduced-motion: held on the first frame until \"Play the animation\"", async () => {
  const first = headlessPictures(demoDir(), "40:Space,45:Esc", [4])[4];  // the first frame shows
  const context = await browser.newContext({ reducedMotion: "reduce" });
  const page = await openIn(context, base + "/");
  await page.waitForSelector("body[data-held-for-motion]", { state: "attached" });
  assert.equal(await page.isVisible("#play"), true);
  assertSame(await canvasPixels(page), first, "the first frame");
  const presents = await page.evaluate(() => qv7.presents.length);
  await page.waitForTimeout(700);  // some twelve frames of the animation, had it run
  assert.equal(await page.evaluate(() => qv7.presents.length), presents, "nothing drawn while held");
  assertSame(await canvasPixels(page), first, "the first frame, still");
  await page.click("#play");
  await page.waitForFunction(() => qv7.presents.length >= 4);
  assert.ok(differences(await canvasPixels(page), first, kWindow, true).length > 0, "the animation runs");
  assert.equal(await page.isVisible("#play"), false);
  assert.deepEqual(page.errors, []);
  await context.close();
});
