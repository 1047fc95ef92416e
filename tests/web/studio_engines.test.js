// The studio in the two other engines, from the disk: Debian's Firefox ESR (driven through
// Marionette, its own remote protocol) and WebKitGTK (its MiniBrowser through WebKitWebDriver),
// both on an X server of their own. The demo's parts build, and the preview shows the title as
// the headless host does. Run by scripts/web.sh test.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { headlessPictures, differences } = require("./support.js");

const webDir = process.env.QV7_WEB_DIR;
const studioUrl = pathToFileURL(path.join(webDir, "studio.html")).href;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv7engines-"));
const kAnimation = { left: 299, right: 618, top: 133, bottom: 332 };
const kMiniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
let display, xvfb;
const started = [];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function run(command, args, options = {}) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options });
  child.output = "";
  for (const stream of [child.stdout, child.stderr]) stream.on("data", (d) => { child.output += d; });
  started.push(child);
  return child;
}

// A free port on the loopback.
function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

before(async () => {
  for (const program of ["Xvfb", "firefox-esr", "WebKitWebDriver"]) {
    assert.ok(process.env.PATH.split(":").some((d) => fs.existsSync(path.join(d, program))),
      program + " is not installed (scripts/setup.sh web)");
  }
  // An X server of its own, on the first display number free.
  for (let n = 90; !display; ++n) {
    if (!fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`)) display = ":" + n;
  }
  xvfb = run("Xvfb", [display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"]);
  for (let i = 0; i < 100 && !fs.existsSync(`/tmp/.X11-unix/X${display.slice(1)}`); ++i) await sleep(50);
});

after(() => {
  for (const child of started.reverse()) child.kill();
  fs.rmSync(work, { recursive: true, force: true });
});

// What a test asks of a browser: a script's value, the page at an address.
// Firefox through Marionette: length-prefixed JSON, [0, id, command, parameters] answered by
// [1, id, error, result].
async function firefox() {
  const profile = fs.mkdtempSync(path.join(work, "firefox-"));
  fs.writeFileSync(path.join(profile, "user.js"), [
    'user_pref("marionette.port", 0);',  // any port: Firefox writes it into the profile
    'user_pref("browser.shell.checkDefaultBrowser", false);',
    'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
    'user_pref("app.update.disabledForTesting", true);',
  ].join("\n"));
  run("firefox-esr", ["--headless", "--marionette", "--no-remote", "--profile", profile],
    { env: { ...process.env, DISPLAY: display, MOZ_CRASHREPORTER_DISABLE: "1" } });
  const portFile = path.join(profile, "MarionetteActivePort");
  for (let i = 0; i < 400 && !fs.existsSync(portFile); ++i) await sleep(50);
  const socket = net.connect(Number(fs.readFileSync(portFile, "utf8")), "127.0.0.1");
  let buffer = Buffer.alloc(0), id = 0, hello;
  const waiting = new Map();
  const greeted = new Promise((resolve) => { hello = resolve; });
  socket.on("data", (data) => {
    buffer = Buffer.concat([buffer, data]);
    for (let colon; (colon = buffer.indexOf(0x3a)) >= 0;) {
      const end = colon + 1 + Number(buffer.subarray(0, colon).toString());
      if (buffer.length < end) break;
      const message = JSON.parse(buffer.subarray(colon + 1, end).toString());
      buffer = buffer.subarray(end);
      if (!Array.isArray(message)) hello();  // the greeting
      else waiting.get(message[1])(message);
    }
  });
  await greeted;
  const send = (command, parameters = {}) => new Promise((resolve, reject) => {
    const text = JSON.stringify([0, ++id, command, parameters]);
    waiting.set(id, ([, , error, result]) => (error ? reject(new Error(JSON.stringify(error))) : resolve(result)));
    socket.write(Buffer.byteLength(text) + ":" + text);
  });
  await send("WebDriver:NewSession", { capabilities: {} });
  return {
    open: (url) => send("WebDriver:Navigate", { url }),
    evaluate: async (script) => (await send("WebDriver:ExecuteScript", { script, args: [] })).value,
    close: () => socket.destroy(),
  };
}

// WebKitGTK through WebKitWebDriver: the W3C WebDriver over HTTP.
async function webkit() {
  const port = await freePort();
  run("WebKitWebDriver", ["--port=" + port], { env: { ...process.env, DISPLAY: display } });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    const response = await fetch(base + where, { method, headers: { "content-type": "application/json" },
                                                 body: body && JSON.stringify(body) });
    const answer = await response.json();
    if (!response.ok) throw new Error(JSON.stringify(answer.value));
    return answer.value;
  };
  for (let i = 0; i < 100; ++i) {
    try {
      await call("GET", "/status");
      break;
    } catch (e) {
      await sleep(50);
    }
  }
  const { sessionId } = await call("POST", "/session", { capabilities: { alwaysMatch: {
    "webkitgtk:browserOptions": { binary: kMiniBrowser, args: ["--automation"] } } } });
  return {
    open: (url) => call("POST", `/session/${sessionId}/url`, { url }),
    evaluate: (script) => call("POST", `/session/${sessionId}/execute/sync`, { script, args: [] }),
    close: () => call("DELETE", `/session/${sessionId}`),
  };
}

// Polls the browser until `script` returns something true, for up to `seconds`.
async function until(browser, script, what, seconds = 60) {
  for (const deadline = Date.now() + seconds * 1000; Date.now() < deadline; await sleep(100)) {
    const value = await browser.evaluate(script);
    if (value) return value;
  }
  assert.fail("waited " + seconds + " s for " + what);
}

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

for (const [engine, open] of [["Firefox ESR", firefox], ["WebKitGTK", webkit]]) {
  test(engine + ": the demo's parts build, and the preview shows the title as the headless host " +
       "does", async () => {
    const title = headlessPictures(webDir, "40:Space,100:Esc", [30])[30];
    const browser = await open();
    try {
      await browser.open(studioUrl);
      await until(browser, "return /Give the files/.test(document.getElementById('state').textContent)",
        "the studio to start");
      await browser.evaluate("document.getElementById('demo').click()");
      await until(browser, "return studio.last !== null", "the demo's parts to build");
      assert.deepEqual(await browser.evaluate("return [studio.last.ok, studio.last.failed]"), [true, ""]);
      await until(browser, "return studio.timings.title > 0", "the preview's title");
      let found = [];
      for (const deadline = Date.now() + 20000; Date.now() < deadline; await sleep(100)) {
        found = differences(Buffer.from(await browser.evaluate(kPreviewPixels), "base64"), title, kAnimation, false);
        if (found.length === 0) break;
      }
      assert.equal(found.length, 0, found.length + " pixels differ outside the animation, first at " + found[0]);
    } finally {
      await browser.close();
    }
  });
}
