// Measures the studio in chromium from the disk: the time from the last input to the preview's
// first picture of the title (the demo's parts; a photograph of 800x600 as the title with --fit),
// the worker's share of it, and the studio's program gzipped.
//   NODE_PATH=build/npm/tests/node_modules node tools/measure/studio.js [build/web] [RUNS]
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { launchBrowser } = require("../../tests/web/support.js");
const { photographPng } = require("../../tests/web/png_fixture.js");

const webDir = path.resolve(process.argv[2] || "build/web");
const runs = Number(process.argv[3] || 7);
const programDir = path.resolve(webDir, "../studio/program/tools/studio");

const gzipped = (file) => execFileSync("gzip", ["-9c", file]).length;
const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

async function timeChange(page, change) {
  const builds = await page.evaluate(() => studio.builds);
  await change();
  await page.waitForFunction((n) => studio.builds > n && studio.timings.title, builds, { timeout: 60000 });
  return page.evaluate(() => {
    const t = studio.timings;
    return { title: t.title - t.input, built: t.built - t.input, worker: studio.last.ms };
  });
}

function report(what, results) {
  const line = (key) => Math.round(median(results.map((r) => r[key])));
  console.log(`${what}: to the title ${line("title")} ms (median of ${results.length}; ` +
    `${Math.round(Math.min(...results.map((r) => r.title)))}-` +
    `${Math.round(Math.max(...results.map((r) => r.title)))}), the result after ${line("built")} ms, ` +
    `the worker's pipeline ${line("worker")} ms`);
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv7measure-"));
  const photo = path.join(work, "photograph.png");
  fs.writeFileSync(photo, photographPng(800, 600));
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(webDir, "studio.html")).href);
  await page.waitForFunction(() => /Give the files/.test(document.getElementById("state").textContent));

  const demo = [];
  for (let i = 0; i < runs; ++i) demo.push(await timeChange(page, () => page.click("#demo")));
  report("the demo's parts", demo);

  await page.check("#fit");
  const title = page.locator("[data-input=title] input[type=file]");
  const fitted = [];
  for (let i = 0; i < runs; ++i) {
    fitted.push(await timeChange(page, () => title.setInputFiles(photo)));
  }
  report("an 800x600 photograph as the title, --fit", fitted);
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });

  const program = ["qv7studio.wasm", "qv7studio.js"].map((f) => gzipped(path.join(programDir, f)));
  console.log(`the studio's program: ${program[0] + program[1]} bytes gzipped (wasm ${program[0]}, ` +
    `its run-time ${program[1]}); studio.html ${fs.statSync(path.join(webDir, "studio.html")).size} ` +
    `bytes, ${gzipped(path.join(webDir, "studio.html"))} gzipped`);
})();
