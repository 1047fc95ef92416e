// The studio in the two other engines, from the disk: Firefox ESR and WebKitGTK (drivers.js).
// The demo's parts build, and the preview shows the title as the headless host does.
// Run by scripts/web.sh test (QV7_WEB_DIR, QV7_HEADLESS and NODE_PATH set there).
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { headlessPictures, differences } = require("./support.js");
const { startXvfb, firefox, webkit, until } = require("./drivers.js");

const webDir = process.env.QV7_WEB_DIR;
const studioUrl = pathToFileURL(path.join(webDir, "studio.html")).href;
const kAnimation = { left: 299, right: 618, top: 133, bottom: 332 };
let xvfb, display;

before(async () => {
  ({ xvfb, display } = await startXvfb());
});

after(() => {
  if (xvfb) xvfb.kill();
});

// The preview's canvas, drawn into a canvas of the test's own: RGBA, base64.
const kPreviewPixels = `
  const frame = document.getElementById("frame").contentDocument;
  const copy = frame.createElement("canvas");
  copy.width = 640;
  copy.height = 480;
  const context = copy.getContext("2d");
  context.drawImage(frame.getElementById("screen"), 0, 0);
  const data = context.getImageData(0, 0, 640, 480).data;
  let s = "";
  for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  return btoa(s);`;

for (const [engine, launch] of [["Firefox ESR", firefox], ["WebKitGTK", () => webkit(display)]]) {
  test(engine + ": the demo's parts build, and the preview shows the title as the headless host " +
       "does", async () => {
    const title = headlessPictures(webDir, "40:Space,100:Esc", [30])[30];
    const browser = await launch();
    try {
      await browser.open(studioUrl);
      await until(browser, "return /Give the files/.test(document.getElementById('state').textContent)",
        "the studio to start");
      await browser.run("document.getElementById('demo').click()");
      await until(browser, "return studio.last !== null", "the demo's parts to build", 60);
      assert.deepEqual(await browser.run("return [studio.last.ok, studio.last.failed]"), [true, ""]);
      await until(browser, "return studio.timings.title > 0", "the preview's title", 60);
      let found = [];
      for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
        found = differences(Buffer.from(await browser.run(kPreviewPixels), "base64"), title, kAnimation, false);
        if (found.length === 0) break;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      assert.equal(found.length, 0, found.length + " pixels differ outside the animation, first at " + found[0]);
    } finally {
      await browser.close();
    }
  });
}
