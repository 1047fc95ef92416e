// The page's other engines, driven alike for the tests and the measurements: Firefox ESR
// (Debian's firefox-esr, headless, over WebDriver BiDi through puppeteer-core) and WebKitGTK
// (Debian's MiniBrowser through its WebKitWebDriver, WebDriver classic, on an X server of the
// caller's: WebKitGTK has no headless mode). Each gives open(url), run(script body),
// press(key: Space, ArrowDown, Escape), close() and pid, the process that all of the
// browser's processes descend from.
"use strict";

const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const http = require("node:http");

const kMiniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// An X server of the caller's own: { xvfb, display }.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
      { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    xvfb.on("error", reject);
    xvfb.stdio[3].on("data", (d) => resolve({ xvfb, display: ":" + d.toString().trim() }));
  });
}

// Firefox through puppeteer-core over WebDriver BiDi.
async function firefox() {
  const puppeteer = require("puppeteer-core");
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true,
  });
  const page = await browser.newPage();
  const keys = { Space: " ", ArrowDown: "ArrowDown", Escape: "Escape" };
  return {
    open: (url) => page.goto(url),
    run: (script) => page.evaluate(new Function(script)),
    press: (key) => page.keyboard.press(keys[key]),
    close: () => browser.close(),
    pid: browser.process().pid,
  };
}

// WebKitGTK's MiniBrowser through WebKitWebDriver over WebDriver classic, on the test's X server.
async function webkit(display) {
  const port = await new Promise((resolve) => {
    const probe = http.createServer().listen(0, "127.0.0.1", () => {
      const p = probe.address().port;
      probe.close(() => resolve(p));
    });
  });
  const driver = spawn("WebKitWebDriver", ["--port=" + port],
    { env: { ...process.env, DISPLAY: display }, stdio: "ignore" });
  const call = async (method, where, body) => {
    const r = await fetch("http://127.0.0.1:" + port + where, {
      method, headers: { "Content-Type": "application/json" }, body: body && JSON.stringify(body),
    });
    const answer = await r.json();
    if (answer.value && answer.value.error) throw new Error(answer.value.error + ": " + answer.value.message);
    return answer.value;
  };
  let session;
  for (const deadline = Date.now() + 10000; !session;) {
    try {
      session = await call("POST", "/session", { capabilities: { alwaysMatch: {
        "webkitgtk:browserOptions": { binary: kMiniBrowser, args: ["--automation"] },
      } } });
    } catch (e) {
      if (Date.now() > deadline) throw e;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const at = "/session/" + session.sessionId;
  const keys = { Space: "\uE00D", ArrowDown: "\uE015", Escape: "\uE00C" };
  return {
    open: (url) => call("POST", at + "/url", { url }),
    run: (script) => call("POST", at + "/execute/sync", { script, args: [] }),
    press: (key) => call("POST", at + "/actions", { actions: [{ type: "key", id: "keys",
      actions: [{ type: "keyDown", value: keys[key] }, { type: "keyUp", value: keys[key] }] }] }),
    close: async () => {
      await call("DELETE", at).catch(() => {});
      driver.kill();
    },
    pid: driver.pid,
  };
}

// Polls `browser` until `script` is true, for up to `seconds`.
async function until(browser, script, what, seconds = 20) {
  for (const deadline = Date.now() + seconds * 1000; Date.now() < deadline;) {
    if (await browser.run(script)) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail("waited " + seconds + " s for " + what);
}

module.exports = { firefox, webkit, startXvfb, until };
