// The page's program: what index.html loads (its scripts, and the wasm that the page's script
// fetches), the data files aside, within 40,250 bytes gzipped (39,925 as built when it was set,
// a little room above).
// Run by scripts/web.sh test (QV7_WEB_DIR set there).
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const webDir = process.env.QV7_WEB_DIR;
const kMostGzippedBytes = 40250;

test("the page's program is at most 40,250 bytes gzipped, each file as gzip -9 makes it", () => {
  const html = fs.readFileSync(path.join(webDir, "index.html"), "utf8");
  const files = [...html.matchAll(/<script src="([^"]+)"/g)].map((m) => m[1]).concat("qv7inv.wasm");
  assert.ok(files.includes("qv7inv.js") && files.includes("qv7inv.wasm") && files.includes("page.js"),
    "index.html loads " + files.join(", "));
  const sizes = files.map((f) => [f, execFileSync("gzip", ["-9c", path.join(webDir, f)]).length]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  assert.ok(total <= kMostGzippedBytes, `${total} bytes gzipped (${sizes.map((s) => s.join(" ")).join(", ")})`);
});
