// The studio (build/web/studio.html) opened from the disk in chromium, and once served: the
// demo's parts and an organiser's own files give what qv7pack gives for them, the preview is the
// program on the machine as the headless host runs it, a refused input says what the command
// line says and keeps the last good preview, and nothing is fetched. Run by scripts/web.sh test
// (QV7_WEB_DIR, QV7_HEADLESS, QV7PACK and NODE_PATH set there).
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const {
  launchBrowser, headlessPictures, canvasPixels, differences, waitForPicture, laidLetters,
} = require("./support.js");
const { flatIndexedPng, photographPng, letteringPng, icoOf } = require("./png_fixture.js");

const webDir = process.env.QV7_WEB_DIR;
const qv7pack = process.env.QV7PACK;
const studioUrl = pathToFileURL(path.join(webDir, "studio.html")).href;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv7studio-"));
const kAnimation = { left: 299, right: 618, top: 133, bottom: 332 };  // the title's window
let browser, demoParts;

before(async () => {
  browser = await launchBrowser();
  // The demo's parts as qv7pack unpack gives them: pictures, frames and font of its own.
  demoParts = path.join(work, "demo");
  execFileSync(qv7pack, ["unpack", path.join(webDir, "qv7_inv.dat"), demoParts], { stdio: "ignore" });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The studio, from the disk, with every request it makes kept: after it has loaded, none but
// its own data: and blob: addresses.
async function openStudio(options = {}, initScript = null, url = studioUrl) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  page.errors = [];
  page.requests = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  page.on("request", (r) => page.requests.push(r.url()));
  await page.goto(url);
  await page.waitForFunction(() => /Give the files/.test(document.getElementById("state").textContent));
  page.requests = page.requests.filter((u) => u !== url);
  return page;
}

function assertNothingFetched(page) {
  assert.deepEqual(page.requests.filter((u) => !/^(data|blob):/.test(u)), []);
  assert.deepEqual(page.errors, []);
}

// Waits for the next result after `builds` results, and for its preview's title if it was good.
async function nextResult(page, builds) {
  await page.waitForFunction((n) => studio.builds > n, builds, { timeout: 60000 });
  const result = await page.evaluate(() => ({ ok: studio.last.ok, failed: studio.last.failed }));
  if (result.ok) await page.waitForFunction(() => studio.timings.title, null, { timeout: 60000 });
  return result;
}

async function builds(page) {
  return page.evaluate(() => studio.builds);
}

// The file the button `name` downloads.
async function download(page, name) {
  const [file] = await Promise.all([page.waitForEvent("download"), page.click(`text=Download ${name}`)]);
  return fs.readFileSync(await file.path());
}

function preview(page) {
  return page.frames().find((f) => f.parentFrame() === page.mainFrame());
}

// Polls until the canvas of `frame` equals `expected` outside the title's animation window.
async function waitForTitle(frame, expected, what) {
  let found = [];
  for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
    found = differences(await canvasPixels(frame), expected, kAnimation, false);
    if (found.length === 0) return;
    await frame.waitForTimeout(50);
  }
  assert.fail(what + ": " + found.length + " pixels differ outside the animation, first at " + found[0]);
}

// Sets `files` (paths) on the file input whose label begins with `label`.
function give(page, label, files) {
  return page.locator("label").filter({ hasText: new RegExp("^\\s*" + label) })
    .locator("input[type=file]").setInputFiles(files);
}

test("the demo's parts give the default demo's archive and info text byte for byte; the " +
     "preview is the headless run's picture; the downloaded invitation.html plays from the disk",
async () => {
  const page = await openStudio();
  const before = await builds(page);
  await page.click("text=Start from the demo");
  assert.deepEqual(await nextResult(page, before), { ok: true, failed: "" });
  const archive = await download(page, "qv7_inv.dat");
  const info = await download(page, "qv7_inf.dat");
  assert.ok(archive.equals(fs.readFileSync(path.join(webDir, "qv7_inv.dat"))), "qv7_inv.dat");
  assert.ok(info.equals(fs.readFileSync(path.join(webDir, "qv7_inf.dat"))), "qv7_inf.dat");
  assert.equal(await page.isDisabled("text=Download qv7_end.dat"), true, "no farewell, none to download");
  assert.match(await page.textContent("#report"), /100\.0% of the first screen's \d+ character cells read/);
  assert.match(await page.textContent("#report"), /result: shows as meant/);

  // The page qv7pack page makes from the same files, and the zip of them all.
  const html = await download(page, "invitation.html");
  const made = path.join(work, "demo-page.html");
  execFileSync(qv7pack, ["page", "-o", made, "--archive", path.join(webDir, "qv7_inv.dat"),
    "--text", path.join(webDir, "qv7_inf.dat"), "--web", webDir], { stdio: "ignore" });
  assert.ok(html.equals(fs.readFileSync(made)), "invitation.html as qv7pack page makes it");
  assert.ok(!html.includes("createStudio"), "the studio's program stays in the studio");
  const zip = path.join(work, "demo.zip");
  fs.writeFileSync(zip, await download(page, "all (zip)"));
  const listed = spawnSync("python3", ["-c", "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n" +
    "assert z.testzip() is None\nfor i in z.infolist(): print(i.filename, i.file_size)", zip],
  { encoding: "utf8" });
  assert.equal(listed.status, 0, listed.stderr);
  assert.equal(listed.stdout, `qv7_inv.dat ${archive.length}\nqv7_inf.dat ${info.length}\n` +
    `invitation.html ${html.length}\n`);

  // The preview: the title (outside its animation) and, after Space, the viewer, as the
  // headless host shows them.
  const headless = headlessPictures(webDir, "40:Space,100:Esc", [30, 55]);
  const frame = preview(page);
  await waitForTitle(frame, headless[30], "the preview's title");
  await frame.evaluate(() => qv7.press("Space"));
  await waitForPicture(frame, headless[55], "the preview's viewer after Space");
  assertNothingFetched(page);

  // The downloaded page from the disk.
  const saved = path.join(work, "invitation.html");
  fs.writeFileSync(saved, html);
  const played = await browser.newPage();
  await played.goto(pathToFileURL(saved).href);
  await played.waitForFunction(() => qv7.presents.length >= 2);
  await waitForTitle(played, headless[30], "the downloaded page's title");
  await played.keyboard.press("Space");
  await waitForPicture(played, headless[55], "the downloaded page's viewer after Space");
  await played.close();
  await page.context().close();
});

test("an organiser's own files (indexed pictures, a font with letters of its own, a UTF-8 text, " +
     "a farewell) and options give what qv7pack build, text and page give", async () => {
  const dir = fs.mkdtempSync(path.join(work, "own-"));
  laidLetters(dir, webDir);  // font.psf with glyphs for ł ś ż, info.txt in UTF-8, demo/ unpacked
  fs.writeFileSync(path.join(dir, "bye.txt"), "Tsch\u00fcss \u2014 see you at Easter!\n");
  const frames = fs.readdirSync(path.join(dir, "demo", "frames")).map((n) => path.join(dir, "demo", "frames", n));
  const pack = (...args) => {
    const run = spawnSync(qv7pack, args, { cwd: dir, encoding: "utf8" });
    assert.equal(run.status, 0, run.stderr);
  };
  fs.mkdirSync(path.join(dir, "out"));
  pack("build", "-o", "out/qv7_inv.dat", "--font", "font.psf", "--title", "demo/title.png",
    "--background", "demo/background.png", "--frames", "demo/frames", "--text", "info.txt",
    "--text-colour", "black", "--crop");
  pack("text", "bye.txt", "-o", "out/qv7_end.dat", "--farewell");
  pack("page", "-o", "out/invitation.html", "--archive", "out/qv7_inv.dat", "--text", "out/qv7_inf.dat",
    "--farewell", "out/qv7_end.dat", "--web", webDir);

  const page = await openStudio();
  let count = await builds(page);
  await give(page, "Title picture", path.join(dir, "demo", "title.png"));
  await give(page, "Text background", path.join(dir, "demo", "background.png"));
  await give(page, "Animation frames", frames);
  await give(page, "Font", path.join(dir, "font.psf"));
  // The farewell dropped onto its input.
  await page.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], "bye.txt", { type: "text/plain" }));
    document.querySelector("[data-input=farewell]")
      .dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, fs.readFileSync(path.join(dir, "bye.txt"), "utf8"));
  await page.waitForFunction(() => /bye\.txt/.test(document.querySelector("[data-input=farewell] .chosen").textContent));
  await page.check("#crop");
  await page.selectOption("#text-colour", "black");
  await page.waitForTimeout(200);
  assert.equal(await builds(page), count, "nothing is built before every part is given");
  assert.match(await page.textContent("#state"), /Still needed: Info text/);
  await give(page, "Info text", path.join(dir, "info.txt"));
  assert.deepEqual(await nextResult(page, count), { ok: true, failed: "" });
  for (const name of ["qv7_inv.dat", "qv7_inf.dat", "qv7_end.dat", "invitation.html"]) {
    assert.ok((await download(page, name)).equals(fs.readFileSync(path.join(dir, "out", name))), name);
  }
  // The message of the indexed background and the text colour, as build gives it.
  assert.match(await page.textContent("#said"), /background\.png: indexed, so stored with its own palette/);
  assertNothingFetched(page);
  await page.context().close();
});

// The demo's frames, font and background (unpacked) given to the studio.
async function giveDemoParts(page, except = []) {
  const parts = {
    "Title picture": path.join(demoParts, "title.png"),
    "Text background": path.join(demoParts, "background.png"),
    "Animation frames": fs.readdirSync(path.join(demoParts, "frames")).map((n) => path.join(demoParts, "frames", n)),
    "Font": path.join(demoParts, "font.psf"),
  };
  for (const [label, files] of Object.entries(parts)) if (!except.includes(label)) await give(page, label, files);
}

// A JPEG of the PNG `png`, as chromium's encoder makes it.
async function jpegOf(page, png) {
  const text = await page.evaluate(async (base64) => {
    const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.getContext("2d").drawImage(bitmap, 0, 0);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/jpeg", 0.9));
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, png.toString("base64"));
  return Buffer.from(text, "base64");
}

// The info text as the demo has it, in code page 437, given with its encoding.
async function giveDemoText(page) {
  await give(page, "Info text", path.join(webDir, "qv7_inf.dat"));
  await page.fill("#from", "cp437");
  await page.press("#from", "Enter");
}

test("a photograph of 800x600 as the title with --fit and a lettering layer: quantised by the " +
     "same libimagequant and simplified as qv7pack build --fit --lettering does it, byte for byte; " +
     "a JPEG title is read by qv7pack's own reader", async () => {
  const dir = fs.mkdtempSync(path.join(work, "photograph-"));
  const page = await openStudio();
  const photograph = photographPng(800, 600);
  fs.writeFileSync(path.join(dir, "photograph.png"), photograph);
  fs.writeFileSync(path.join(dir, "photograph.jpg"), await jpegOf(page, photograph));
  fs.writeFileSync(path.join(dir, "letters.png"), letteringPng(640, 480));
  const run = spawnSync(qv7pack, ["build", "-o", "qv7_inv.dat", "--fit", "--title", "photograph.png",
    "--lettering", "letters.png", "--font", path.join(demoParts, "font.psf"),
    "--background", path.join(demoParts, "background.png"), "--frames", path.join(demoParts, "frames")],
  { cwd: dir, encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  await giveDemoParts(page, ["Title picture"]);
  await give(page, "Title picture", path.join(dir, "photograph.png"));
  await give(page, "Lettering", path.join(dir, "letters.png"));
  await page.check("#fit");
  await giveDemoText(page);
  await page.waitForFunction(() => studio.last && studio.last.ok, null, { timeout: 60000 });
  assert.ok((await download(page, "qv7_inv.dat")).equals(fs.readFileSync(path.join(dir, "qv7_inv.dat"))));
  assert.match(await page.textContent("#said"),
    /title: photograph\.png: simplified to fit .*the lettering's \d+ opaque pixels in 2 colours kept exactly/);

  const count = await builds(page);
  await give(page, "Title picture", path.join(dir, "photograph.jpg"));
  assert.deepEqual(await nextResult(page, count), { ok: true, failed: "" });
  assert.equal(await page.locator("[data-input=title] .chosen").textContent(), "photograph.jpg");
  assert.match(await page.textContent("#said"), /title: photograph\.jpg: simplified to fit/);
  assertNothingFetched(page);
  await page.context().close();
});

test("a picture of a kind qv7pack does not read (an icon) is read by the browser: it builds as " +
     "the same pixels in a PNG do", async () => {
  const dir = fs.mkdtempSync(path.join(work, "icon-"));
  const inside = photographPng(256, 192);
  fs.writeFileSync(path.join(dir, "back.png"), inside);
  fs.writeFileSync(path.join(dir, "back.ico"), icoOf(inside, 256, 192));
  const refused = spawnSync(qv7pack, ["build", "-o", "qv7_inv.dat", "--title", path.join(demoParts, "title.png"),
    "--font", path.join(demoParts, "font.psf"), "--background", "back.ico",
    "--frames", path.join(demoParts, "frames")], { cwd: dir, encoding: "utf8" });
  assert.match(refused.stderr, /^qv7pack: back\.ico: not a picture file qv7pack reads/);
  const page = await openStudio();
  await giveDemoParts(page, ["Text background"]);
  await give(page, "Text background", path.join(dir, "back.png"));
  await giveDemoText(page);
  await page.waitForFunction(() => studio.last && studio.last.ok, null, { timeout: 60000 });
  const fromPng = await download(page, "qv7_inv.dat");
  const count = await builds(page);
  await give(page, "Text background", path.join(dir, "back.ico"));
  await page.waitForFunction((n) => studio.builds > n && studio.last.ok, count, { timeout: 60000 });
  assert.equal(await page.locator("[data-input=background] .chosen").textContent(),
    "back.ico (read by the browser)");
  const fromIcon = await download(page, "qv7_inv.dat");
  assert.ok(fromIcon.equals(fromPng), "the icon's archive is the PNG's");
  assertNothingFetched(page);
  await page.context().close();
});

test("an info text in Windows-1252, decoded by the browser's TextDecoder, gives what qv7pack " +
     "build gives with iconv; told from its bytes alone it is refused or taken as the command " +
     "line does", async () => {
  const dir = fs.mkdtempSync(path.join(work, "ansi-"));
  fs.writeFileSync(path.join(dir, "info.txt"), Buffer.from(
    "Gr\xfc\xdfe aus K\xf6ln \x96 \x93Demoparty\x94 am Wochenende, Eintritt 10 \x80!\r\n" +
    "Caf\xe9, Bier und \xdcberraschungen.\r\n", "latin1"));
  const build = (...more) => spawnSync(qv7pack, ["build", "-o", "out/qv7_inv.dat", "--font", path.join(demoParts, "font.psf"),
    "--title", path.join(demoParts, "title.png"), "--background", path.join(demoParts, "background.png"),
    "--frames", path.join(demoParts, "frames"), "--text", "info.txt", ...more], { cwd: dir, encoding: "utf8" });
  fs.mkdirSync(path.join(dir, "out"));
  const told = build();
  const given = build("--from", "windows-1252");
  assert.equal(given.status, 0, given.stderr);
  const page = await openStudio();
  await giveDemoParts(page);
  let count = await builds(page);
  await give(page, "Info text", path.join(dir, "info.txt"));
  const first = await nextResult(page, count);
  assert.equal(first.ok, told.status === 0, "told from the bytes as the command line tells it");
  if (!first.ok) {
    assert.equal(await page.locator("[data-input=text] .error").textContent(),
      told.stderr.split("\n").filter((l) => /^qv7pack: (?!warning)/.test(l)).join("\n"));
  }
  count = await builds(page);
  await page.fill("#from", "windows-1252");
  await page.press("#from", "Enter");
  assert.deepEqual(await nextResult(page, count), { ok: true, failed: "" });
  assert.ok((await download(page, "qv7_inf.dat")).equals(fs.readFileSync(path.join(dir, "out", "qv7_inf.dat"))));
  assert.ok((await download(page, "qv7_inv.dat")).equals(fs.readFileSync(path.join(dir, "out", "qv7_inv.dat"))));
  assertNothingFetched(page);
  await page.context().close();
});

test("a refused input shows the command line's message beside it and keeps the other inputs " +
     "and the last good preview; a good file again builds again", async () => {
  const dir = fs.mkdtempSync(path.join(work, "refused-"));
  const page = await openStudio();
  let count = await builds(page);
  await page.click("text=Start from the demo");
  await nextResult(page, count);
  const good = await canvasPixels(preview(page));

  // A title that is no picture: the message build gives for it, naming it as given.
  fs.writeFileSync(path.join(dir, "party.png"), "not a picture\n");
  const run = spawnSync(qv7pack, ["build", "-o", "x.dat", "--font", path.join(demoParts, "font.psf"),
    "--title", "party.png", "--background", path.join(demoParts, "background.png"),
    "--frames", path.join(demoParts, "frames")], { cwd: dir, encoding: "utf8" });
  assert.equal(run.status, 1);
  count = await builds(page);
  await give(page, "Title picture", path.join(dir, "party.png"));
  assert.deepEqual(await nextResult(page, count), { ok: false, failed: "build" });
  const title = page.locator("[data-input=title]");
  assert.equal(await title.locator(".error").textContent(), run.stderr.trim());
  assert.equal(await title.getAttribute("class"), "input refused");
  assert.equal(await page.locator("[data-input=background] .error").textContent(), "");
  assert.equal(await page.locator("[data-input=background] .chosen").textContent(), "background.png");
  assert.equal(differences(await canvasPixels(preview(page)), good, kAnimation, false).length, 0,
    "the preview kept");
  // The downloads are still the last good ones.
  assert.ok((await download(page, "qv7_inv.dat")).equals(fs.readFileSync(path.join(webDir, "qv7_inv.dat"))));

  // A font refused in its turn names the font, and the title's message goes.
  fs.writeFileSync(path.join(dir, "broken.psf"), Buffer.from([0x36, 0x04, 0x00, 0x10, 1, 2, 3]));
  await give(page, "Title picture", path.join(demoParts, "title.png"));
  count = await builds(page);
  await give(page, "Font", path.join(dir, "broken.psf"));
  await page.waitForFunction((n) => studio.builds > n && !studio.last.ok, count);
  assert.equal(await title.locator(".error").textContent(), "");
  assert.match(await page.locator("[data-input=font] .error").textContent(), /^qv7pack: broken\.psf: /);

  // An option's value the command line refuses, refused beside the options in its words.
  const wrong = spawnSync(qv7pack, ["build", "-o", "x.dat", "--font", "f", "--title", "t",
    "--background", "b", "--frames", "f", "--text", "i", "--from", "klingon"], { cwd: dir, encoding: "utf8" });
  assert.equal(wrong.status, 2);
  count = await builds(page);
  await page.fill("#from", "klingon");
  await page.press("#from", "Enter");
  await page.waitForFunction((n) => studio.builds > n && !studio.last.ok, count);
  assert.equal(await page.locator("[data-input=options] .error").textContent(), wrong.stderr.split("\n")[0]);

  count = await builds(page);
  await give(page, "Font", path.join(demoParts, "font.psf"));
  await page.fill("#from", "cp437");
  await page.press("#from", "Enter");
  await page.waitForFunction((n) => studio.builds > n && studio.last.ok, count);
  assert.equal(await page.locator("[data-input=font] .error").textContent(), "");
  assert.equal(await page.locator("[data-input=options] .error").textContent(), "");
  assertNothingFetched(page);
  await page.context().close();
});

test("the cells of the first screen that do not read are marked over the preview's viewer, " +
     "as many as check counts", async () => {
  // A background all of one grey entry whose 255 - v is the same grey: no letter reads.
  const dir = fs.mkdtempSync(path.join(work, "grey-"));
  const palette = Buffer.alloc(768, 128);
  fs.writeFileSync(path.join(dir, "grey.png"), flatIndexedPng(640, 480, 7, palette));
  const page = await openStudio();
  let count = await builds(page);
  await page.click("text=Start from the demo");
  await nextResult(page, count);
  count = await builds(page);
  await give(page, "Text background", path.join(dir, "grey.png"));
  assert.deepEqual(await nextResult(page, count), { ok: true, failed: "" });
  const report = await page.textContent("#report");
  const [, cells] = report.match(/0\.0% of the first screen's (\d+) character cells read/);
  assert.match(report, /warning: only 0\.0%/);
  await page.check("#mark");
  const frame = preview(page);
  await frame.waitForSelector("#studio-marks");
  const marked = await page.evaluate(() => studio.made.unreadable.length);
  assert.equal(marked, Number(cells));
  // The marks lie over the canvas, and the preview shows the viewer beneath them.
  const [canvas, marks] = await frame.evaluate(() => ["screen", "studio-marks"].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return [r.x, r.y, r.width, r.height].map(Math.round);
  }));
  assert.deepEqual(marks, canvas);
  await frame.waitForFunction(() => document.body.dataset.status === undefined && qv7.presents.length >= 3);
  await page.context().close();
});

test("a phone's 390 CSS pixels: the preview on top, the inputs stacked below it, nothing " +
     "sideways", async () => {
  const page = await openStudio({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                  isMobile: true, hasTouch: true });
  let count = await builds(page);
  await page.click("text=Start from the demo");
  await nextResult(page, count);
  const boxes = await page.evaluate(() => Object.fromEntries(
    ["frame", "demo", "downloads"].map((id) => [id, document.getElementById(id).getBoundingClientRect()])
      .concat([...document.querySelectorAll("[data-input]")].map((s) =>
        [s.dataset.input, s.getBoundingClientRect()]))
      .map(([k, r]) => [k, { x: r.x, y: r.y, right: r.right, bottom: r.bottom }])));
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
  assert.ok(boxes.frame.bottom <= boxes.demo.y, "the preview above the inputs");
  assert.ok(boxes.frame.right - boxes.frame.x >= 360, "the preview the width of the phone");
  const order = ["title", "background", "frames", "font", "text", "farewell", "options"];
  for (let i = 1; i < order.length; ++i) {
    assert.ok(boxes[order[i]].y >= boxes[order[i - 1]].bottom, order[i] + " below " + order[i - 1]);
  }
  await page.context().close();
});

// "Start from the demo" in `page` gives the default demo's archive, and nothing is fetched.
async function assertDemoBuilds(page) {
  const count = await builds(page);
  await page.click("text=Start from the demo");
  assert.deepEqual(await nextResult(page, count), { ok: true, failed: "" });
  assert.ok((await download(page, "qv7_inv.dat")).equals(fs.readFileSync(path.join(webDir, "qv7_inv.dat"))));
  assertNothingFetched(page);
  await page.context().close();
}

test("a browser without DecompressionStream unpacks the studio's parts with the page's inflater",
  async () => assertDemoBuilds(await openStudio({}, "delete window.DecompressionStream;")));

test("served over HTTP, the studio is the same: the demo's parts build, nothing more is fetched",
  async () => {
    const server = http.createServer((request, response) => {
      fs.readFile(path.join(webDir, "studio.html"), (error, data) => {
        response.writeHead(200, { "Content-Type": "text/html" });
        response.end(data);
      });
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      await assertDemoBuilds(await openStudio({}, null,
        `http://127.0.0.1:${server.address().port}/studio.html`));
    } finally {
      server.close();
    }
  });
