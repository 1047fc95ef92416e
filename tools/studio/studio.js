// The studio: the organiser's files on labelled inputs (or dropped on them), qv7pack's pipeline
// run over them in a worker at each change, the invitation it made playing in the preview,
// check's report in words, the cells that do not read marked on demand, and the downloads.
// Everything the page needs is inside it (the worker, its program, the page's program and the
// default demo's parts, each a block <script data-part="NAME">, gzipped and base64): nothing
// is fetched, and nothing leaves the browser.
//
// What tests and measurements read: window.studio.made (the last good result), .last (the
// last result), .timings ({ input, built, title }: performance.now() of the last input, of its
// result and of the preview's first picture of the title).
"use strict";

(function () {
  const kInputs = ["title", "background", "frames", "font", "text", "lettering", "farewell"];
  const kPictures = ["title", "background", "frames", "lettering"];
  const kRequired = ["title", "background", "frames", "font", "text"];
  const kOutputs = ["qv7_inv.dat", "qv7_inf.dat", "qv7_end.dat", "invitation.html"];
  const state = document.getElementById("state");
  const frame = document.getElementById("frame");
  const report = document.getElementById("report");
  const said = document.getElementById("said");
  const mark = document.getElementById("mark");
  const studio = (window.studio = { made: null, last: null, timings: {}, builds: 0 });

  // ---- The parts inside the page ---------------------------------------------------------

  const blocks = {};
  for (const block of document.querySelectorAll("script[data-part]")) blocks[block.dataset.part] = block;

  // Where the browser has no DecompressionStream (Safari before 16.4), the page's inflater,
  // carried unrun in its block <script data-inflater>, unpacks the parts.
  let gunzip = null;
  if (typeof DecompressionStream !== "function") {
    const run = document.createElement("script");
    run.textContent = document.querySelector("script[data-inflater]").textContent;
    document.head.append(run);
    gunzip = window.qv7Gunzip;
  }

  // The part `name`, unpacked: a Uint8Array.
  function part(name) {
    const binary = atob(blocks[name].textContent);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    if (gunzip) return Promise.resolve().then(() => gunzip(bytes));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Response(stream).arrayBuffer().then((b) => new Uint8Array(b));
  }

  const partNames = (prefix) => Object.keys(blocks).filter((n) => n.startsWith(prefix))
    .map((n) => n.slice(prefix.length));

  // ---- The worker ------------------------------------------------------------------------

  const worker = new Worker(URL.createObjectURL(new Blob(
    [document.querySelector("script[data-worker]").textContent], { type: "text/javascript" })));
  const ready = Promise.all([
    part("qv7studio.wasm").then((b) => WebAssembly.compile(b)),
    Promise.all(partNames("page/").map((n) => part("page/" + n).then((b) => [n, b]))),
  ]).then(([program, page]) => {
    worker.postMessage({ program, page: Object.fromEntries(page) });
  });

  // ---- The inputs ------------------------------------------------------------------------

  const chosen = {};  // input -> [{ name, bytes }]
  const sections = {};
  for (const section of document.querySelectorAll("[data-input]")) {
    sections[section.dataset.input] = section;
  }

  async function take(input, files) {
    const at = performance.now();
    chosen[input] = await Promise.all(Array.from(files, async (file) =>
      ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) })));
    showChosen(input);
    rebuild(at);
  }

  // A picture of a kind qv7pack does not read, read by the browser into true colour and
  // handed on as a PNG under its own name; null where the browser cannot read it either.
  async function browserPicture(bytes) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: "none",
                                                             colorSpaceConversion: "none" });
    } catch (e) {
      return null;
    }
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.getContext("2d").drawImage(bitmap, 0, 0);
    const png = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    return new Uint8Array(await png.arrayBuffer());
  }

  // The picture file a refusal says qv7pack does not read, as its input holds it: [input,
  // file], or null.
  function unreadPicture(result, message) {
    for (const input of kPictures) {
      for (const file of chosen[input] || []) {
        const where = input === "frames" && result.paths.frames !== file.name
          ? result.paths.frames + "/" + file.name : result.paths[input];
        if (where && message.startsWith("qv7pack: " + where + ": not a picture file qv7pack reads")) {
          return file.converted ? null : [input, file];
        }
      }
    }
    return null;
  }

  function showChosen(input) {
    const files = chosen[input] || [];
    const name = (f) => f.name + (f.converted ? " (read by the browser)" : "");
    sections[input].querySelector(".chosen").textContent = files.length > 1
      ? files.length + " files: " + files.map(name).join(", ")
      : files.length ? name(files[0]) : "";
  }

  for (const input of kInputs) {
    const section = sections[input];
    const field = section.querySelector("input[type=file]");
    // The field is emptied once its files are taken (their names show below it), so that
    // picking the same file again, changed since perhaps, is a change too.
    field.addEventListener("change", () => {
      if (field.files.length) take(input, field.files);
      field.value = "";
    });
    section.addEventListener("dragover", (e) => {
      e.preventDefault();
      section.classList.add("dragging");
    });
    section.addEventListener("dragleave", () => section.classList.remove("dragging"));
    section.addEventListener("drop", (e) => {
      e.preventDefault();
      section.classList.remove("dragging");
      if (e.dataTransfer.files.length) take(input, e.dataTransfer.files);
    });
  }
  // A file dropped beside the inputs is not opened in place of the studio.
  window.addEventListener("dragover", (e) => e.preventDefault());
  window.addEventListener("drop", (e) => e.preventDefault());

  // build's options, as its command line takes them.
  function options() {
    const colour = document.getElementById("text-colour").value;
    return {
      "text-colour": colour === "own"
        ? document.getElementById("own-colour").value.slice(1) : colour,
      fit: document.getElementById("fit").checked,
      crop: document.getElementById("crop").checked,
      from: document.getElementById("from").value.trim(),
      "font-encoding": document.getElementById("font-encoding").value.trim(),
    };
  }
  for (const id of ["text-colour", "own-colour", "fit", "crop", "from", "font-encoding"]) {
    document.getElementById(id).addEventListener("change", () => rebuild());
  }

  // The default demo's parts, with the options it is built with (its info text is the
  // finished qv7_inf.dat, in code page 437).
  document.getElementById("demo").addEventListener("click", async () => {
    const at = performance.now();
    const named = async (names, prefix) => Promise.all(names.map(async (name) =>
      ({ name, bytes: await part(prefix + name) })));
    const demo = partNames("demo/");
    const frames = partNames("demo/frames/").sort();
    Object.assign(chosen, {
      title: await named(["title.png"], "demo/"),
      background: await named(["background.png"], "demo/"),
      frames: await named(frames, "demo/frames/"),
      font: await named(demo.filter((n) => /\.psf/.test(n)), "demo/"),
      text: await named(["qv7_inf.dat"], "demo/"),
      lettering: [],
      farewell: [],
    });
    document.getElementById("text-colour").value = "";
    document.getElementById("fit").checked = document.getElementById("crop").checked = false;
    document.getElementById("from").value = "cp437";
    document.getElementById("font-encoding").value = "";
    kInputs.forEach(showChosen);
    rebuild(at);
  });

  // ---- Building --------------------------------------------------------------------------

  let asked = 0;  // the id of the last request

  // Builds again with what is given; `at` is when the change was made.
  function rebuild(at = performance.now()) {
    studio.timings = { input: at };
    const missing = kRequired.filter((i) => !(chosen[i] && chosen[i].length));
    if (missing.length) {
      say("Still needed: " + missing.map((i) => sections[i].querySelector("label")
        .firstChild.textContent.trim()).join(", ") + ".");
      return;
    }
    const id = ++asked;
    say("Building…", true);
    ready.then(() => worker.postMessage({ id, inputs: chosen, options: options() }));
  }

  worker.onmessage = async (e) => {
    const result = e.data;
    if (result.id !== asked) return;  // a newer request is on its way
    if (!result.ok && await readByBrowser(result)) return;  // built again with it
    if (result.id !== asked) return;
    studio.last = result;
    studio.timings.built = performance.now();
    ++studio.builds;
    for (const section of Object.values(sections)) {
      section.classList.remove("refused");
      section.querySelector(".error").textContent = "";
    }
    said.textContent = result.lines.map((l) => l.text).join("\n");
    if (!result.ok) {
      refused(result);
      return;
    }
    studio.made = result;
    showReport(result.lines.filter((l) => l.stage === "check" || l.error));
    for (const button of document.querySelectorAll("[data-download]")) {
      const name = button.dataset.download;
      button.disabled = name !== "zip" && !result.files[name];
    }
    say("Built in " + Math.round(result.ms) + " ms; starting the preview…", true);
    preview(result);
  };

  // The command line's message, without the usage it adds to a wrong option.
  function message(result) {
    return result.lines.filter((l) => l.error && /^qv7pack: (?!warning:)/.test(l.text))
      .map((l) => l.text).join("\n");
  }

  // A picture that qv7pack refused as of no kind it reads, read by the browser where it can and
  // built again: true when it was.
  async function readByBrowser(result) {
    const unread = unreadPicture(result, message(result));
    if (!unread) return false;
    const png = await browserPicture(unread[1].bytes);
    unread[1].converted = true;
    if (!png || result.id !== asked) return false;
    unread[1].bytes = png;
    showChosen(unread[0]);
    rebuild(studio.timings.input);
    return true;
  }

  // A refusal shows beside the input it names (the message begins with its file's name, as
  // the command line's does), or beside the options; the last good preview stays.
  function refused(result) {
    const text = message(result);
    let input = result.failed === "farewell" ? "farewell" : "options";
    let longest = 0;
    for (const [name, path] of Object.entries(result.paths || {})) {
      if (text.startsWith("qv7pack: " + path) && path.length > longest) {
        input = name;
        longest = path.length;
      }
    }
    sections[input].classList.add("refused");
    sections[input].querySelector(".error").textContent = text;
    say("Refused: " + text + (studio.made ? " The preview shows the last invitation built." : ""));
  }

  // check's report: the result, how well the text reads, and each problem and warning.
  function showReport(lines) {
    report.textContent = "";
    for (const { text, error } of lines) {
      const kind = /problem: /.test(text) ? "problem" : /warning: /.test(text) ? "warning" : "";
      if (!kind && !/^result: |\btext: /.test(text)) continue;
      const item = document.createElement("li");
      item.className = kind || (error ? "warning" : "");
      item.textContent = text;
      report.append(item);
    }
  }

  function say(text, busy = false) {
    state.textContent = text;
    if (busy) state.dataset.busy = "";
    else delete state.dataset.busy;
  }

  // ---- The preview -----------------------------------------------------------------------

  // The invitation page that was made, playing in the frame; its first picture after the mode
  // set is the title.
  function preview(result) {
    const html = new TextDecoder().decode(result.files["invitation.html"]);
    frame.onload = () => {
      const view = frame.contentWindow;
      const started = studio.timings;
      const look = () => {
        if (studio.timings !== started || !view.qv7) return;
        if (view.qv7.presents.length < 2) {
          view.requestAnimationFrame(look);
          return;
        }
        started.title = view.qv7.presents[1] + view.performance.timeOrigin - performance.timeOrigin;
        say("Showing the invitation: built in " + Math.round(result.ms) + " ms, the title " +
            Math.round(started.title - started.input) + " ms after the last change.");
        if (mark.checked) showMarks();
      };
      look();
    };
    frame.srcdoc = html;
  }

  // The cells of the first screen that do not read, outlined over the viewer in the preview.
  function showMarks() {
    const doc = frame.contentDocument;
    const view = frame.contentWindow;
    doc.getElementById("studio-marks")?.remove();
    if (!mark.checked || !studio.made || !view.qv7) return;
    const screen = doc.getElementById("screen");
    const marks = doc.createElement("canvas");
    marks.id = "studio-marks";
    marks.width = 640;
    marks.height = 480;
    const place = () => {
      Object.assign(marks.style, { position: "absolute", pointerEvents: "none",
        left: screen.offsetLeft + "px", top: screen.offsetTop + "px",
        width: screen.style.width, height: screen.style.height });
    };
    place();
    view.addEventListener("resize", place);
    const context = marks.getContext("2d");
    context.strokeStyle = "#ff2050";
    context.lineWidth = 1;
    for (const [x, y, w, h] of studio.made.unreadable) context.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
    screen.parentNode.append(marks);
    if (view.qv7.presents.length >= 2 && !doc.body.dataset.status) view.qv7.press("Space");
  }
  mark.addEventListener("change", () => {
    if (frame.contentDocument && frame.contentWindow.qv7) showMarks();
  });

  // ---- Downloads -------------------------------------------------------------------------

  function save(name, bytes) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  for (const button of document.querySelectorAll("[data-download]")) {
    button.addEventListener("click", () => {
      if (!studio.made) return;
      const files = studio.made.files;
      const name = button.dataset.download;
      if (name !== "zip") save(name, files[name]);
      else save("invitation.zip", zip(kOutputs.filter((n) => files[n]).map((n) => [n, files[n]])));
    });
  }

  // A zip archive of [name, bytes] entries, stored (the archive's pictures are packed already).
  function zip(entries) {
    const crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
    const crc32 = (bytes) => {
      let c = 0xffffffff;
      for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
      return (c ^ 0xffffffff) >>> 0;
    };
    const chunks = [], directory = [];
    let offset = 0;
    const now = new Date();
    const time = (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1);
    const date = ((now.getFullYear() - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate();
    for (const [name, bytes] of entries) {
      const nameBytes = new TextEncoder().encode(name);
      const crc = crc32(bytes);
      // What the local header and the directory's entry share, from the version needed on.
      const common = (view, at) => {
        view.setUint16(at, 20, true);  // version needed; no flags; stored
        view.setUint16(at + 6, time, true);
        view.setUint16(at + 8, date, true);
        view.setUint32(at + 10, crc, true);
        view.setUint32(at + 14, bytes.length, true);
        view.setUint32(at + 18, bytes.length, true);
        view.setUint16(at + 22, nameBytes.length, true);
      };
      const local = new DataView(new ArrayBuffer(30 + nameBytes.length));
      local.setUint32(0, 0x04034b50, true);
      common(local, 4);
      new Uint8Array(local.buffer).set(nameBytes, 30);
      const central = new DataView(new ArrayBuffer(46 + nameBytes.length));
      central.setUint32(0, 0x02014b50, true);
      central.setUint16(4, 20, true);  // made by
      common(central, 6);
      central.setUint32(42, offset, true);
      new Uint8Array(central.buffer).set(nameBytes, 46);
      chunks.push(new Uint8Array(local.buffer), bytes);
      directory.push(new Uint8Array(central.buffer));
      offset += local.byteLength + bytes.length;
    }
    const size = directory.reduce((n, d) => n + d.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, entries.length, true);
    end.setUint16(10, entries.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...chunks, ...directory, new Uint8Array(end.buffer)]);
  }

  ready.then(() => say("Give the files, or start from the demo."),
    (e) => say("The studio could not start: " + e));
})();
