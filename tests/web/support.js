// What the browser tests share: the headless host's dumps as RGBA pictures, and the canvas's
// pixels compared with them.
"use strict";

const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { chromium } = require("playwright-core");

const kWidth = 640, kHeight = 480;

// Debian's chromium, headless. The browser is needed everywhere: without it every test fails,
// naming it.
function launchBrowser() {
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const executable = ["/usr/lib/chromium/chromium", "/usr/bin/chromium"].find((p) => fs.existsSync(p));
  if (!executable) throw new Error("chromium is not installed (the Debian package chromium)");
  return chromium.launch({ executablePath: executable, args });
}

// The headless host's dumps of `dataDir`'s files with `keys`, at each retrace of `retraces`:
// RGBA pictures, the 6-bit DAC widened as (v << 2) | (v >> 4).
function headlessPictures(dataDir, keys, retraces) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), "qv7dump-"));
  const args = ["--keys", keys];
  for (const n of retraces) args.push("--dump", n + ":" + path.join(out, n + ".raw"));
  execFileSync(process.env.QV7_HEADLESS, args, { cwd: dataDir, stdio: ["ignore", "ignore", "inherit"] });
  const pictures = {};
  for (const n of retraces) {
    const dump = fs.readFileSync(path.join(out, n + ".raw"));
    const dac = dump.subarray(kWidth * kHeight);
    const rgba = Buffer.alloc(kWidth * kHeight * 4);
    for (let i = 0; i < kWidth * kHeight; ++i) {
      for (let c = 0; c < 3; ++c) {
        const v = dac[dump[i] * 3 + c];
        rgba[i * 4 + c] = (v << 2) | (v >> 4);
      }
      rgba[i * 4 + 3] = 255;
    }
    pictures[n] = rgba;
  }
  fs.rmSync(out, { recursive: true, force: true });
  return pictures;
}

// The canvas's pixels, drawn into a 2D canvas of the test's own: what the page's canvas shows,
// whether it draws with WebGL (which keeps its drawing buffer) or a 2D context.
async function canvasPixels(page) {
  const text = await page.evaluate(() => {
    const copy = document.createElement("canvas");
    copy.width = 640;
    copy.height = 480;
    const context = copy.getContext("2d");
    context.drawImage(document.getElementById("screen"), 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    let s = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(s);
  });
  return Buffer.from(text, "base64");
}

// The pixels where `a` and `b` differ, inside or outside `region` as `inside` says.
function differences(a, b, region = null, inside = false) {
  const found = [];
  for (let y = 0; y < kHeight; ++y) {
    for (let x = 0; x < kWidth; ++x) {
      if (region) {
        const within = x >= region.left && x <= region.right && y >= region.top && y <= region.bottom;
        if (within !== inside) continue;
      }
      const i = (y * kWidth + x) * 4;
      if (a.readUInt32LE(i) !== b.readUInt32LE(i)) found.push(x + "," + y);
    }
  }
  return found;
}

function assertSame(actual, expected, what, region, inside) {
  const found = differences(actual, expected, region, inside);
  assert.equal(found.length, 0, what + ": " + found.length + " pixels differ, first at " + found[0]);
}

// Polls until the canvas equals `expected` (the real clock decides when that happens), for up
// to `seconds`.
async function waitForPicture(page, expected, what, seconds = 20) {
  for (const deadline = Date.now() + seconds * 1000; Date.now() < deadline;) {
    if (differences(await canvasPixels(page), expected).length === 0) return;
    await page.waitForTimeout(50);
  }
  assertSame(await canvasPixels(page), expected, what);
}

// An archive and its info text in `dir` (qv7_inv.dat, qv7_inf.dat) whose text has letters code
// page 437 lacks, laid into free codes: the default demo unpacked, its font given glyphs for
// them in its Unicode table, built again with a UTF-8 text. The text as it must show.
function laidLetters(dir, webDir) {
  const pack = (...args) => execFileSync(process.env.QV7PACK, args, { cwd: dir, stdio: "ignore" });
  pack("unpack", path.join(webDir, "qv7_inv.dat"), "demo");
  const font = fs.readFileSync(path.join(dir, "demo", "font.psf"));
  const kHeader = 32, kGlyphs = 256 * 16;
  const header = Buffer.from(font.subarray(0, kHeader));
  header.writeUInt32LE(256 + 3, 16);  // the glyph count
  const glyphs = [..."lsz"].map((c) => font.subarray(kHeader + c.charCodeAt(0) * 16).subarray(0, 16));
  const table = [..."\u0142\u015b\u017c"].map((c) => Buffer.concat([Buffer.from(c), Buffer.from([0xff])]));
  fs.writeFileSync(path.join(dir, "font.psf"), Buffer.concat([header,
    font.subarray(kHeader, kHeader + kGlyphs), ...glyphs, font.subarray(kHeader + kGlyphs), ...table]));
  const text = "Zapraszamy: \u0142 \u015b \u017c \u00f3!\n";
  fs.writeFileSync(path.join(dir, "info.txt"), text);
  pack("build", "-o", "qv7_inv.dat", "--font", "font.psf", "--title", "demo/title.png",
    "--background", "demo/background.png", "--frames", "demo/frames", "--text", "info.txt");
  return text + "\n\n";
}

// The text below the canvas as it shows: its text without what only screen readers read (the
// spaced words joined).
function shownText(page) {
  return page.evaluate(() => {
    const copy = document.getElementById("info").cloneNode(true);
    for (const read of copy.querySelectorAll(".joined")) read.remove();
    return copy.textContent;
  });
}

// What only a test's own page may hold of the text below the canvas: its links, the blocks of
// whole lines and the spaced words (shown, and read joined).
function strayMarkup(page) {
  return page.$$eval("#info *", (all) => all.filter((e) => !(
    (e.localName === "a" && e.getAttributeNames().join() === "href,rel") ||
    (e.localName === "span" && ["class=whole", "class=joined", "aria-hidden=true"]
      .includes(e.getAttributeNames().map((n) => n + "=" + e.getAttribute(n)).join()))))
    .map((e) => e.outerHTML));
}

// Opens `url` in a new page of `context`: page.errors holds the exceptions and console errors
// it has had since, page.fetched the addresses it fetched.
async function openIn(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.fetched = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  page.on("console", (m) => {
    if (m.type() === "error") page.errors.push("console: " + m.text());
  });
  page.on("request", (r) => page.fetched.push(r.url()));
  if (url) await page.goto(url);
  return page;
}

module.exports = {
  launchBrowser, shownText, strayMarkup, openIn, kWidth, kHeight, headlessPictures, canvasPixels, differences, assertSame, waitForPicture,
  laidLetters,
};
