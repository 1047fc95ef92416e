// Where the page's parts come from: in the single file that qv7pack page makes, from its blocks
// <script data-part="NAME"> (a part gzipped, base64), each unpacked by the browser as soon as
// the page is read; for the folder page, fetched from beside it.
"use strict";

window.qv7Sources = (function () {
  const parts = {};
  for (const block of document.querySelectorAll("script[data-part]")) {
    parts[block.dataset.part] = fetch("data:application/gzip;base64," + block.textContent)
      .then((r) => new Response(r.body.pipeThrough(new DecompressionStream("gzip"))).arrayBuffer())
      .then((b) => new Uint8Array(b));
  }
  const packed = Object.keys(parts).length > 0;

  // The folder page opened from the disk: the browser lets it fetch none of its parts.
  const fromDisk = !packed && location.protocol === "file:" ? "This page was opened from the " +
    "disk, where the browser lets it read none of the files beside it: it must be served " +
    "(scripts/web.sh serve, or any web server), or made into one file that opens from the " +
    "disk with qv7pack page -o invitation.html." : "";

  // The part `name`: { bytes } or { why } it is missing.
  function file(name) {
    if (packed) {
      return parts[name] ? parts[name].then((bytes) => ({ bytes })) :
        Promise.resolve({ why: "not in this page" });
    }
    return fetch(name)
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(r.status + " " + r.statusText)))
      .then((b) => ({ bytes: new Uint8Array(b) }), (why) => ({ why: String(why) }));
  }

  // The program, compiled: streamed from the network as it comes where it can be.
  function program() {
    if (packed) return parts["qv7inv.wasm"].then((bytes) => WebAssembly.compile(bytes));
    return ("compileStreaming" in WebAssembly
      ? WebAssembly.compileStreaming(fetch("qv7inv.wasm"))
      : Promise.reject()).catch(() =>
        fetch("qv7inv.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
  }

  return { packed, fromDisk, file, program };
})();
