// Where the page's parts come from: in the single file that qv7pack page makes, from its blocks
// <script data-part="NAME"> (a part gzipped, base64), each unpacked by the browser as soon as
// the page is read (with DecompressionStream, or where the browser lacks it with the inflater
// the single file carries unrun in its block <script data-inflater>); for the folder page,
// fetched from beside it, the optional ones only when <body data-optional-files> lists them.
"use strict";

window.qv7Sources = (function () {
  const blocks = document.querySelectorAll("script[data-part]");
  const packed = blocks.length > 0;

  // What this browser lacks of what the page needs, said plainly ("" when nothing).
  let lacks = typeof WebAssembly === "object" ? "" :
    "This browser cannot run WebAssembly, which the invitation's program is made of.";
  let gunzip = null;  // bytes => bytes, where DecompressionStream is missing
  if (packed && !lacks && typeof DecompressionStream !== "function") {
    const inflater = document.querySelector("script[data-inflater]");
    if (inflater) {
      const run = document.createElement("script");
      run.textContent = inflater.textContent;
      document.head.append(run);
      gunzip = window.qv7Gunzip;
    }
    if (!gunzip) {
      lacks = "This browser cannot unpack the invitation's parts in this page (it has no " +
        "DecompressionStream): open it in a browser of 2023 or later.";
    }
  }

  const parts = {};
  if (!lacks) {
    for (const block of blocks) {
      const gzipped = fetch("data:application/gzip;base64," + block.textContent);
      parts[block.dataset.part] = (gunzip
        ? gzipped.then((r) => r.arrayBuffer()).then((b) => gunzip(new Uint8Array(b)))
        : gzipped.then((r) => new Response(r.body.pipeThrough(new DecompressionStream("gzip")))
          .arrayBuffer()).then((b) => new Uint8Array(b)));
    }
  }
  const optional = (document.body.dataset.optionalFiles || "").split(/\s+/).filter((n) => n);

  // The folder page opened from the disk: the browser lets it fetch none of its parts.
  const fromDisk = !packed && location.protocol === "file:" ? "This page was opened from the " +
    "disk, where the browser lets it read none of the files beside it: it must be served " +
    "(scripts/web.sh serve, or any web server), or made into one file that opens from the " +
    "disk with qv7pack page -o invitation.html." : "";

  // The answer to the fetch of `name`: the one the page's first script started, or a new one.
  function fetched(name) {
    const early = window.qv7Early && qv7Early[name];
    if (early) delete qv7Early[name];
    return early || fetch(name);
  }

  // The part `name`: { bytes } or { why } it is missing. `required`: asked for even when the
  // folder page does not list it.
  function file(name, required) {
    if (packed) {
      return parts[name] ? parts[name].then((bytes) => ({ bytes })) :
        Promise.resolve({ why: "not in this page" });
    }
    if (!required && !optional.includes(name)) return Promise.resolve({ why: "not listed" });
    return fetched(name)
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(r.status + " " + r.statusText)))
      .then((b) => ({ bytes: new Uint8Array(b) }), (why) => ({ why: String(why) }));
  }

  // The program, compiled: streamed from the network as it comes where the server says it is
  // WebAssembly, else once it is all there (fetched once either way).
  function program() {
    if (packed) return parts["qv7inv.wasm"].then((bytes) => WebAssembly.compile(bytes));
    return fetched("qv7inv.wasm").then((r) => {
      const whole = () => r.arrayBuffer().then((b) => WebAssembly.compile(b));
      if (!("compileStreaming" in WebAssembly) ||
          !/^application\/wasm\b/.test(r.headers.get("Content-Type") || "")) return whole();
      return WebAssembly.compileStreaming(r);
    });
  }

  return { packed, lacks, fromDisk, file, program };
})();
