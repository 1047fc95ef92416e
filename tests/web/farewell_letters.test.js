// The farewell's own letters in the page: qv7pack build --farewell lays the letters code page
// 437 lacks into free codes and records them in the archive, and the single page shows the
// program's last lines with them, as the organiser wrote them.
// Run by scripts/web.sh test (QV7_WEB_DIR, QV7PACK and NODE_PATH set there).
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { launchBrowser, laidLetters } = require("./support.js");

const webDir = process.env.QV7_WEB_DIR;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv7farewell-"));
let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test("the farewell's laid letters show in the page as the organiser wrote them", async () => {
  laidLetters(work, webDir);  // font.psf with ł ś ż, and the demo's pictures
  const farewell = "Do zobaczenia: \u0142 \u015b \u017c!";
  fs.writeFileSync(path.join(work, "bye.txt"), farewell + "\n");
  const pack = (...args) => execFileSync(process.env.QV7PACK, args, { cwd: work, stdio: "ignore" });
  fs.mkdirSync(path.join(work, "out"));
  pack("build", "-o", "out/qv7_inv.dat", "--font", "font.psf", "--title", "demo/title.png",
    "--background", "demo/background.png", "--frames", "demo/frames", "--text", "info.txt",
    "--farewell", "bye.txt");
  const bytes = fs.readFileSync(path.join(work, "out", "qv7_end.dat"));
  assert.ok(bytes.every((b) => b >= 0x20 || b === 13 || b === 10), "no control code to print");
  pack("page", "-o", "farewell.html", "--web", webDir, "--archive", "out/qv7_inv.dat",
    "--text", "out/qv7_inf.dat", "--farewell", "out/qv7_end.dat");
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(pathToFileURL(path.join(work, "farewell.html")).href + "?test&keys=40:Space,45:Esc");
  await page.waitForSelector("body[data-status='0']");
  assert.equal((await page.textContent("#text")).trim(), farewell);
  assert.deepEqual(errors, []);
  await page.close();
});
