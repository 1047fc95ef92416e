// Writes studio.html, the one file of the studio: studio.html's markup with studio.js inline,
// the worker's script (the studio's program's run-time and worker.js) and the page's inflater
// each in a block of its own, and each part gzipped, base64, in a block <script data-part=
// "NAME">: the studio's program, the page's program and page (which qv7pack page makes the
// invitation from) and the default demo's parts (which "Start from the demo" gives).
//   node assemble.js --source DIR --program DIR --page DIR --demo DIR --font FILE --out FILE
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
for (const name of ["source", "program", "page", "demo", "font", "out"]) {
  if (!args[name]) throw new Error("assemble.js: --" + name + " is missing");
}

// A script as the body of an inline <script>: nothing in it may end the element or open a
// comment, which in JavaScript's strings and regular expressions mean the same escaped.
const inline = (script) => script.replace(/<\/script|<!--/gi, (m) => m[0] + "\\" + m.slice(1));

const read = (...p) => fs.readFileSync(path.join(...p));
const blocks = [];
function addPart(name, bytes) {
  const packed = zlib.gzipSync(bytes, { level: 9 }).toString("base64");
  blocks.push(`<script type="application/octet-stream" data-part="${name}">${packed}</script>`);
}

addPart("qv7studio.wasm", read(args.program, "qv7studio.wasm"));
// The page's folder as qv7pack page takes it: its files but the demo's data and the studio.
for (const name of fs.readdirSync(args.page).sort()) {
  if (/\.(dat|txt)$|^studio\.html/.test(name) || !fs.statSync(path.join(args.page, name)).isFile()) continue;
  addPart("page/" + name, read(args.page, name));
}
for (const name of ["title.png", "background.png", "qv7_inf.dat"]) addPart("demo/" + name, read(args.demo, name));
for (const name of fs.readdirSync(path.join(args.demo, "frames")).sort()) {
  addPart("demo/frames/" + name, read(args.demo, "frames", name));
}
addPart("demo/" + path.basename(args.font), fs.readFileSync(args.font));

// The page's inflater, for browsers without DecompressionStream, run only there.
blocks.push(`<script type="text/plain" data-inflater>${inline(read(args.page, "inflate.js").toString())}</script>`);
const worker = read(args.program, "qv7studio.js").toString() + "\n" +
  read(args.source, "worker.js").toString();
blocks.push(`<script type="text/plain" data-worker>${inline(worker)}</script>`);

let html = read(args.source, "studio.html").toString();
const script = '<script src="studio.js"></script>';
if (!html.includes(script)) throw new Error("assemble.js: studio.html does not load studio.js");
html = html.replace(script, () => blocks.join("\n") + "\n<script>" +
  inline(read(args.source, "studio.js").toString()) + "</script>");
const temporary = args.out + ".part";
fs.writeFileSync(temporary, html);
fs.renameSync(temporary, args.out);
