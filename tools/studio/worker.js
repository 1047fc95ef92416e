// The studio's worker: runs qv7pack's pipeline (qv7studio.js, joined in front of this file) over
// the inputs the page sends, so that the page never waits for it. Each request's files are
// written into the program's in-memory file system under their own names, the program makes
// the archive, the info text, the farewell, check's report, the unreadable cells and the single
// page, and what it made and printed goes back to the page.
//
// Messages in: { program: WebAssembly.Module, page: { NAME: bytes } } once, then
// { id, inputs: { INPUT: [{ name, bytes }] }, options: { NAME: value } }.
// Messages out: { id, ok, failed: stage, paths: { INPUT: path }, lines: [{ stage, text, error }],
// files: { NAME: bytes }, unreadable: [[x, y, width, height]], ms }.
"use strict";

let program = null;  // the compiled module, instantiated again after an abort
let pageParts = null;
let studio = null;   // the running instance
let lines = [];
let stage = 0;

// The program's stages as studio.cpp numbers them.
const kStages = ["", "build", "farewell", "check", "cells", "page"];

function instance() {
  if (studio) return Promise.resolve(studio);
  return createStudio({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(program, imports).then((i) => receive(i));
      return {};
    },
    print: (text) => lines.push({ stage: kStages[stage], text, error: false }),
    printErr: (text) => lines.push({ stage: kStages[stage], text, error: true }),
    stage: (n) => { stage = n; },
  }).then((module) => {
    studio = module;
    const FS = module.FS;
    FS.mkdir("/page");
    for (const [name, bytes] of Object.entries(pageParts)) FS.writeFile("/page/" + name, bytes);
    return module;
  });
}

// Empties the folder `path` of the in-memory file system, and the folder itself.
function remove(FS, path) {
  if (!FS.analyzePath(path).exists) return;
  for (const name of FS.readdir(path)) {
    if (name === "." || name === "..") continue;
    const child = path + "/" + name;
    if (FS.isDir(FS.stat(child).mode)) remove(FS, child);
    else FS.unlink(child);
  }
  FS.rmdir(path);
}

// Writes the inputs into /in, each under its own name (a picture of the frames into the
// folder "frames", or the one animated GIF as it is), an input whose name another took first
// into a folder named for the input. The program's working folder is /in, so that messages name
// the files as the organiser knows them. Returns the request's lines for studio_make, and the
// path each input was given by.
function writeInputs(FS, inputs, options) {
  FS.chdir("/");  // the last request's program ended in /out
  remove(FS, "/in");
  remove(FS, "/out");
  FS.mkdir("/in");
  FS.mkdir("/out");
  FS.chdir("/in");
  const taken = new Set();
  const request = ["page /page"];
  const paths = {};
  for (const [input, files] of Object.entries(inputs)) {
    if (!files || !files.length) continue;
    if (input === "frames" && (files.length > 1 || !/\.gif$/i.test(files[0].name))) {
      const folder = taken.has("frames") ? "frames-" + files.length : "frames";
      taken.add(folder);
      FS.mkdir(folder);
      for (const file of files) FS.writeFile(folder + "/" + file.name, file.bytes);
      request.push("frames " + folder);
      paths.frames = folder;
      continue;
    }
    let name = files[0].name;
    if (taken.has(name)) {
      FS.mkdir(input);
      name = input + "/" + name;
    }
    taken.add(name);
    FS.writeFile(name, files[0].bytes);
    request.push(input + " " + name);
    paths[input] = name;
  }
  for (const [name, value] of Object.entries(options)) {
    if (value === true) request.push(name);
    else if (value) request.push(name + " " + value);
  }
  return { request: request.join("\n"), paths };
}

function read(FS, path) {
  return FS.analyzePath(path).exists ? FS.readFile(path) : null;
}

async function make({ id, inputs, options }) {
  const started = performance.now();
  const module = await instance();
  const FS = module.FS;
  lines = [];
  stage = 0;
  let failed;
  const { request, paths } = writeInputs(FS, inputs, options);
  try {
    failed = module.ccall("studio_make", "number", ["string"], [request]);
  } catch (e) {  // an abort (out of memory): a new instance for the next request
    studio = null;
    lines.push({ stage: kStages[stage], text: "qv7pack: " + (e && e.message || e), error: true });
    failed = stage || 1;
  }
  const files = {};
  const unreadable = [];
  if (!failed) {
    for (const name of ["qv7_inv.dat", "qv7_inf.dat", "qv7_end.dat", "invitation.html"]) {
      const bytes = read(FS, "/out/" + name);
      if (bytes) files[name] = bytes;
    }
    const cells = new TextDecoder().decode(read(FS, "/out/unreadable.txt"));
    for (const line of cells.split("\n")) {
      if (line) unreadable.push(line.split(" ").map(Number));
    }
  }
  const transfer = Object.values(files).map((b) => b.buffer);
  postMessage({ id, ok: !failed, failed: kStages[failed] || "", paths, lines, files, unreadable,
                ms: performance.now() - started }, transfer);
}

// Requests are made one at a time, in order.
let queue = Promise.resolve();
onmessage = (e) => {
  if (e.data.program) {
    program = e.data.program;
    pageParts = e.data.page;
    return;
  }
  queue = queue.then(() => make(e.data)).catch((error) => {
    postMessage({ id: e.data.id, ok: false, failed: "build", files: {}, unreadable: [],
                  lines: [{ stage: "build", text: "qv7pack: " + error, error: true }], ms: 0 });
  });
};
