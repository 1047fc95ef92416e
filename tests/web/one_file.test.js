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
  shownText, strayMarkup, openIn,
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

function open(url, context = browser) {
  return openIn(context, url);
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
  assert.equal(await shownText(page), kSourceText);
  const links = await page.$$eval("#info a", (as) => as.map((a) =>
    [a.getAttribute("href"), a.rel, a.textContent]));
  assert.deepEqual(links, [
    ["https://party.example.org/2027/?a=1&b=2", "noopener", "https://party.example.org/2027/?a=1&b=2"],
    ["mailto:orga@party.example.org", "noopener", "orga@party.example.org"],
  ]);
  assert.equal(await page.$$eval("#info a", (all) => all.length), 2);
  assert.deepEqual(await strayMarkup(page), [], "nothing but the links");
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
  assert.equal(await page.$$eval("#info a", (all) => all.length), 0);
  assert.deepEqual(await strayMarkup(page), []);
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
  assert.equal(await shownText(page), expected);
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
  const unbuilt = pack(["-o", out, "--web", empty], empty);
  assert.equal(unbuilt.status, 1);
  assert.equal(unbuilt.stderr, "qv7pack: page: the web page is not built: no index.html and " +
    "qv7inv.wasm in " + empty + "; scripts/web.sh build makes it in build/web\n");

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

test("the handed-out page is the visitors': no file picker, in the text's language or --lang's, " +
     "nothing fetched but itself, no console error", async () => {
  const page = await open(plainPage);
  await page.waitForFunction(() => qv7.presents.length >= 3);
  assert.equal(await page.$("#files"), null);
  assert.equal(await page.$("#own"), null);
  assert.equal(await page.getAttribute("html", "lang"), "en");
  assert.deepEqual(page.fetched.filter((u) => !u.startsWith("data:")), [plainPage]);
  assert.deepEqual(page.errors, []);
  await page.close();

  const source = path.join(work, "polish.txt");
  fs.writeFileSync(source, "Zapraszamy na imprez\u0119! \u017b\u00f3\u0142w, \u015bnieg i \u0107ma.\n");
  for (const [args, lang] of [[[], "pl"], [["--lang", "de-AT"], "de-AT"]]) {
    const html = fs.readFileSync(new URL(makePage("lang.html", ["--source-text", source, ...args])), "utf8");
    assert.match(html, new RegExp('^<!doctype html>\\n<html lang="' + lang + '">'));
  }
});

test("JavaScript off: the party's text and a line saying that the picture needs JavaScript", async () => {
  const source = path.join(work, "noscript.txt");
  fs.writeFileSync(source, kSourceText + "\x1b[31m \u009b2J\n");
  const url = makePage("noscript.html", ["--source-text", source]);
  const context = await browser.newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(url);
  const shown = await page.evaluate(() => document.body.innerText);
  assert.match(shown, /The invitation's picture needs JavaScript/);
  assert.ok(shown.includes(kSourceText.split("\n")[0]), shown);
  assert.ok(shown.includes("<script>window.hacked = 1</script>"), "markup stays text");
  assert.ok(shown.includes("\\x1b[31m U+009B2J"), "control characters shown escaped");
  for (const hidden of ["#stage", "#bar"]) assert.equal(await page.isVisible(hidden), false, hidden);
  await context.close();
});

test("without DecompressionStream and requestFullscreen the single file plays; the button " +
     "fills the window with the picture, and a button goes back", async () => {
  const viewer = headlessPictures(webDir, "40:Space,60:Down,100:Esc", [55]);
  const context = await browser.newContext();
  await context.addInitScript(() => {
    delete window.DecompressionStream;
    delete Element.prototype.requestFullscreen;
  });
  const page = await openIn(context, plainPage);
  assert.equal(await page.evaluate(() => typeof DecompressionStream), "undefined");
  await page.waitForFunction(() => qv7.presents.length >= 2);
  await page.keyboard.press("Space");
  await waitForPicture(page, viewer[55], "the viewer after Space");
  assert.equal(await page.textContent("#full"), "Fill the window (Alt+Enter)");
  await page.click("#full");
  const box = await page.evaluate(() => {
    const r = document.getElementById("stage").getBoundingClientRect();
    return [r.x, r.y, r.width, r.height, innerWidth, innerHeight];
  });
  assert.deepEqual(box.slice(0, 4), [0, 0, box[4], box[5]]);
  await page.click("#restore");
  assert.equal(await page.getAttribute("body", "data-filled"), null);
  await page.keyboard.press("Alt+Enter");
  assert.equal(await page.getAttribute("body", "data-filled"), "");
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The text below the picture wraps at a readable size: on a phone and at 200 % zoom (half the
// CSS pixels of the window, each two device pixels) neither the page nor the text scrolls
// sideways; the lines of box drawing that do not fit scroll on their own.
for (const [what, viewport, scale] of [["a 390 px phone", { width: 390, height: 844 }, 3],
                                       ["200 % zoom", { width: 640, height: 400 }, 2]]) {
  test(`${what}: the text wraps at a readable size, no sideways scroll`, async () => {
    const context = await browser.newContext({ viewport, deviceScaleFactor: scale });
    const page = await openIn(context, plainPage);
    await page.waitForSelector("body[data-info='shown']", { state: "attached" });
    const m = await page.evaluate(() => {
      const info = document.getElementById("info");
      const wide = [...info.querySelectorAll(".whole")];
      return {
        page: document.documentElement.scrollWidth, info: info.scrollWidth - info.clientWidth,
        font: parseFloat(getComputedStyle(info).fontSize), blocks: wide.length,
        scrolled: wide.filter((b) => b.scrollWidth > b.clientWidth).length,
        inside: wide.every((b) => b.getBoundingClientRect().right <= innerWidth),
      };
    });
    assert.equal(m.page, viewport.width, "the page scrolls sideways");
    assert.equal(m.info, 0, "the text scrolls sideways");
    assert.ok(m.font >= 16, "the text is " + m.font + " px");
    assert.ok(m.blocks > 0 && m.scrolled > 0 && m.inside, JSON.stringify(m));
    assert.deepEqual(page.errors, []);
    await context.close();
  });
}

test("qv7pack page refuses an output that is one of the page's own parts, before writing", () => {
  const web = fs.mkdtempSync(path.join(work, "web-"));
  for (const name of fs.readdirSync(webDir)) fs.copyFileSync(path.join(webDir, name), path.join(web, name));
  const before = fs.readFileSync(path.join(web, "page.js"));
  for (const part of ["page.js", "qv7inv.js", "inflate.js", "index.html", "qv7inv.wasm", kArchive]) {
    const run = pack(["-o", path.join(web, part), "--web", web]);
    assert.equal(run.status, 2, part + ": " + run.stderr);
    assert.match(run.stderr, /is the same file as/, part);
  }
  assert.deepEqual(fs.readFileSync(path.join(web, "page.js")), before);
});
