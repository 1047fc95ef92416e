// The invitation as one file (qv7pack page) opened from the disk, on a desktop and on a phone,
// and the folder page opened from the disk. No server: every page here is a file:// address.
// Run by scripts/web.sh test (QV7_WEB_DIR, QV7_HEADLESS, QV7PACK and NODE_PATH set there).
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const {
  launchBrowser, headlessPictures, canvasPixels, assertSame, waitForPicture, laidLetters,
} = require("./support.js");

const webDir = process.env.QV7_WEB_DIR;
const qv7pack = process.env.QV7PACK;
const kArchive = "qv7_inv.dat", kInfo = "qv7_inf.dat";
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv7onefile-"));
let browser, plainPage;

// The organiser's own text: letters code page 437 lacks, two addresses, and markup that must
// stay text.
const kSourceText = "\u2554\u2550\u2550 \u0141\u00f3d\u017a Demoparty 2027 \u2550\u2550\u2557\n" +
  "\n\u017divjo! \u0151 \u0171 \u20ac \u201cquotes\u201d \u2014 \u2713\n" +
  "Site: https://party.example.org/2027/?a=1&b=2.\n" +
  "Mail orga@party.example.org, never <b>bold</b> <script>window.hacked = 1</script> " +
  "<a href=\"javascript:window.hacked = 2\">x</a>\n";

// qv7pack page with `args`: its status, output and error.
function pack(args, cwd = work) {
  return spawnSync(qv7pack, ["page", ...args], { cwd, encoding: "utf8" });
}

function makePage(name, args) {
  const out = path.join(work, name);
  const run = pack(["-o", out, "--web", webDir, ...args]);
  assert.equal(run.status, 0, run.stderr);
  return pathToFileURL(out).href;
}

before(async () => {
  browser = await launchBrowser();
  plainPage = makePage("plain.html", []);
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function open(url, context = browser) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
  page.errors = errors;
  return page;
}

test("the single file from the disk: Space and Down as on the headless host; the organiser's " +
     "text with its own letters, its addresses as links, the title from it", async () => {
  const source = path.join(work, "party.txt");
  fs.writeFileSync(source, kSourceText);
  const url = makePage("party.html", ["--source-text", source]);
  const viewer = headlessPictures(webDir, "40:Space,60:Down,100:Esc", [55, 90]);

  const page = await open(url);
  await page.waitForFunction(() => qv7.presents.length >= 2);
  await page.keyboard.press("Space");
  await waitForPicture(page, viewer[55], "the viewer after Space");
  await page.keyboard.press("ArrowDown");
  await waitForPicture(page, viewer[90], "the viewer after Space and Down");

  assert.equal(await page.title(), "\u0141\u00f3d\u017a Demoparty 2027");
  assert.equal(await page.textContent("#info"), kSourceText);
  const links = await page.$$eval("#info a", (as) => as.map((a) =>
    [a.getAttribute("href"), a.rel, a.textContent]));
  assert.deepEqual(links, [
    ["https://party.example.org/2027/?a=1&b=2", "noopener", "https://party.example.org/2027/?a=1&b=2"],
    ["mailto:orga@party.example.org", "noopener", "orga@party.example.org"],
  ]);
  assert.equal(await page.$$eval("#info *", (all) => all.length), 2, "nothing but the links");
  assert.equal(await page.evaluate(() => window.hacked), undefined);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("an info text that looks like HTML shows as text; --title names the page", async () => {
  const text = path.join(work, "html.txt");
  fs.writeFileSync(text, "<h1>Party</h1> <img src=x onerror=\"window.hacked=1\"> & more\r\n");
  const info = path.join(work, kInfo);
  execFileSync(qv7pack, ["text", text, "-o", info], { stdio: "ignore" });
  const url = makePage("html.html", ["--text", info, "--title", "<Party> & \"friends\" $& $1"]);
  const page = await open(url);
  await page.waitForFunction(() => document.getElementById("info").textContent.length > 0);
  assert.equal(await page.title(), "<Party> & \"friends\" $& $1");
  assert.match(await page.textContent("#info"), /^<h1>Party<\/h1> <img src=x onerror="window.hacked=1"> & more\n/);
  assert.equal(await page.$$eval("#info *", (all) => all.length), 0);
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => window.hacked), undefined);
  await page.close();
});

test("without the organiser's text, the info text shows the letters its archive laid into " +
     "free codes, and the title has them", async () => {
  const dir = fs.mkdtempSync(path.join(work, "laid-"));
  const expected = laidLetters(dir, webDir);
  const page = await open(makePage("laid.html",
    ["--archive", path.join(dir, kArchive), "--text", path.join(dir, kInfo)]));
  await page.waitForSelector("body[data-info='shown']", { state: "attached" });
  assert.equal(await page.textContent("#info"), expected);
  assert.equal(await page.title(), "Zapraszamy: \u0142 \u015b \u017c \u00f3!");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the farewell given to qv7pack page ends the run of the single file", async () => {
  const farewell = path.join(work, "qv7_end.dat");
  fs.writeFileSync(farewell, Buffer.from("Tsch\x81ss!\r\nSee you at Easter 2027\r\n", "latin1"));
  const page = await open(makePage("farewell.html", ["--farewell", farewell]) +
    "?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  assert.equal((await page.textContent("#text")).trim(), "Tsch\u00fcss!\nSee you at Easter 2027");
  await page.close();
});

test("qv7pack page --show: the single file opens as a show that starts with its button", async () => {
  const page = await open(makePage("show.html", ["--show", "--intro", "1", "--step", "0.5"]));
  await page.waitForSelector("#show", { state: "visible" });
  assert.equal(await page.evaluate(() => qv7.presents.length), 0, "nothing runs before the button");
  await page.click("#show");
  // The show types Space after its one second of intro, then steps the viewer.
  await page.waitForFunction(() => qv7.show.keys.filter((k) => k.scan === 80).length >= 2, null,
    { timeout: 20000 });
  const keys = await page.evaluate(() => qv7.show.keys.map((k) => [k.scan, k.at]));
  assert.equal(keys[0][0], 57);
  assert.ok(keys[0][1] >= 900, "Space after the intro's second, not " + keys[0][1]);
  assert.ok(keys[2][1] - keys[1][1] >= 450, "the steps half a second apart");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a phone (390x844, touch): the canvas fills the width at 4:3; a tap and a swipe up are " +
     "Space and Down; a long press ends; nothing scrolls sideways down to 320 pixels", async () => {
  const viewer = headlessPictures(webDir, "40:Space,60:Down,100:Esc", [55, 90]);
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await open(plainPage, context);
  await page.waitForFunction(() => qv7.presents.length >= 2);
  const box = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height,
             scroll: document.documentElement.scrollWidth };
  });
  assert.ok(Math.abs(box.width - 390) <= 1, "the canvas is " + box.width + " wide");
  assert.ok(Math.abs(box.height - box.width * 3 / 4) <= 1, "4:3, not " + box.width + "x" + box.height);
  assert.equal(box.scroll, 390);

  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  await page.touchscreen.tap(x, y);
  await waitForPicture(page, viewer[55], "the viewer after a tap");
  // A swipe up of a text line and a half (a line being 16 of the 480 rows): one step down.
  const cdp = await context.newCDPSession(page);
  const line = box.height * 16 / 480;
  const touch = (type, dy) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: type === "touchEnd" ? [] : [{ x, y: y - dy }],
  });
  await touch("touchStart", 0);
  await touch("touchMove", 1.5 * line);
  await touch("touchEnd", 0);
  await waitForPicture(page, viewer[90], "the viewer after a tap and a swipe up");

  await touch("touchStart", 0);
  await page.waitForSelector("body[data-status='0']");
  await touch("touchEnd", 0);
  assert.equal(await page.isVisible("#again"), true);

  await page.setViewportSize({ width: 320, height: 640 });
  // The run has ended: the text screen shows in the canvas's place.
  await page.waitForFunction(() => document.getElementById("text").getBoundingClientRect().width <= 320);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 320);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test("the folder page from the disk says that it must be served or made into one file", async () => {
  const page = await open(pathToFileURL(path.join(webDir, "index.html")).href);
  await page.waitForSelector("body[data-from-disk]", { state: "attached" });
  const message = await page.textContent("#message");
  assert.match(message, /opened from the disk/);
  assert.match(message, /must be served/);
  assert.match(message, /qv7pack page/);
  assert.equal(await page.isDisabled("#files"), true);
  await page.close();
});

test("own files said plainly: one picked beside the page's other, or waited for", async () => {
  const ownInfo = Buffer.from("Our own party\r\n\r\n\r\n", "latin1");
  const page = await open(plainPage + "?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  await page.setInputFiles("#files", [{ name: "Qv7_Inf.DAT", mimeType: "text/plain", buffer: ownInfo }]);
  await page.waitForFunction(() => document.getElementById("info").textContent.startsWith("Our own"));
  assert.equal(await page.textContent("#message"),
    "Running your Qv7_Inf.DAT with this page's own qv7_inv.dat (yours are read in this page, " +
    "not uploaded).");
  assert.equal(await page.title(), "Our own party");
  await page.close();

  // A page without an info text of its own waits for the visitor's.
  const bare = path.join(work, "bare");
  fs.mkdirSync(bare);
  for (const name of fs.readdirSync(webDir)) {
    if (name !== kInfo) fs.copyFileSync(path.join(webDir, name), path.join(bare, name));
  }
  const out = path.join(work, "bare.html");
  assert.equal(pack(["-o", out, "--web", bare]).status, 0);
  const waiting = await open(pathToFileURL(out).href + "?test&keys=40:Space,45:Esc");
  await waiting.waitForSelector("body[data-status='0']");
  assert.equal(await waiting.textContent("#message"), kInfo + " is not in this page. " +
    "The intro runs; the info viewer has no text to show.");
  const archive = fs.readFileSync(path.join(webDir, kArchive));
  await waiting.setInputFiles("#files", [{ name: kArchive, mimeType: "application/octet-stream",
    buffer: archive }]);
  await waiting.waitForFunction(() => document.getElementById("message").textContent.startsWith("Read"));
  assert.equal(await waiting.textContent("#message"), "Read your " + kArchive + " (in this " +
    "page, not uploaded); this page has no " + kInfo + " of its own: give yours too and the " +
    "intro runs.");
  await waiting.setInputFiles("#files", [{ name: kInfo, mimeType: "text/plain", buffer: ownInfo }]);
  await waiting.waitForFunction(() => document.getElementById("message").textContent.startsWith("Running"));
  assert.equal(await waiting.textContent("#message"), "Running your " + kArchive + " and " + kInfo +
    " (yours are read in this page, not uploaded).");
  await waiting.waitForSelector("body[data-status='0']");
  await waiting.close();
});

test("run again: the button, then Space, start the run over with the title", async () => {
  const title = headlessPictures(webDir, "40:Space,45:Esc", [1])[1];
  const page = await open(plainPage + "?test&keys=40:Space,45:Esc&hold=1");
  for (const again of [null, () => page.click("#again"), () => page.keyboard.press("Space")]) {
    if (again) {
      assert.equal(await page.isVisible("#again"), true);
      await again();
    }
    await page.waitForSelector("body[data-held='1']");
    assertSame(await canvasPixels(page), title, "the title");
    assert.equal(await page.isVisible("#again"), false);
    await page.evaluate(() => qv7.resume());
    await page.waitForSelector("body[data-status='0']");
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("qv7pack page refuses: no built page (naming the command), a damaged archive (as check " +
     "says), a text that is not UTF-8", () => {
  const empty = fs.mkdtempSync(path.join(work, "empty-"));
  const out = path.join(empty, "invitation.html");
  const unbuilt = pack(["-o", out], empty);
  assert.equal(unbuilt.status, 1);
  assert.equal(unbuilt.stderr, "qv7pack: page: the web page is not built: no index.html and " +
    "qv7inv.wasm in build/web; scripts/web.sh build makes it in build/web (--web DIR names " +
    "another folder)\n");

  const damaged = path.join(empty, kArchive);
  fs.writeFileSync(damaged, fs.readFileSync(path.join(webDir, kArchive)).subarray(0, 300000));
  const info = path.join(webDir, kInfo);
  const check = spawnSync(qv7pack, ["check", damaged, info], { encoding: "utf8" });
  assert.equal(check.status, 1);
  const refused = pack(["-o", out, "--web", webDir, "--archive", damaged]);
  assert.equal(refused.status, 1);
  assert.equal(refused.stdout, check.stdout);
  assert.match(refused.stderr, /not written: .* would not show as meant/);

  const latin1 = path.join(empty, "latin1.txt");
  fs.writeFileSync(latin1, Buffer.from("Gr\xfc\xdfe\n", "latin1"));
  const notUtf8 = pack(["-o", out, "--web", webDir, "--source-text", latin1]);
  assert.equal(notUtf8.status, 1);
  assert.match(notUtf8.stderr, /latin1\.txt: no UTF-8 at byte 2/);
  assert.equal(fs.existsSync(out), false);
});
