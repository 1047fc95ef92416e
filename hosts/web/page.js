// The invitation's page: runs qv7inv.wasm (the program on the emulated PC) with the data files
// (the archive, the info text and the optional farewell) of the page (beside it, or inside the
// single file: sources.js) or given by the visitor, shows its picture in the canvas, the text
// screen when text mode returns, and the party's text below (party_text.js): the organiser's own
// text when the page has it, else the info text. Once the run has ended, Space, a tap or "Run
// again" runs it again with the same files. The build joins sources.js and party_text.js in
// front of this file and touch.js behind it into the page.js that the page loads.
//
// Test mode: ?test&keys=N:KEY,...&hold=N,... runs the machine on the virtual clock with the key
// script (the headless host's syntax) and holds at each listed retrace (data-held on <body>)
// until qv7.resume() is called.
//
// Show mode: ?show&intro=SECONDS&step=SECONDS runs the invitation for a big screen with nobody
// at the keyboard, as qv7inv --show does: a "Start the show" button enters fullscreen and
// starts it; each run that ends normally is followed by a new one with the same files, the
// canvas black in between; a run that ends with an error ends the show.
//
// While the tab is hidden the program's clock stands still: the yield that finds it hidden
// waits for the tab to be shown (data-waits-for-tab on <body> meanwhile). Under
// prefers-reduced-motion the intro holds on its first frame (data-held-for-motion) until "Play
// the animation" or a key.
"use strict";

(function () {
  const kWidth = 640, kHeight = 480, kColumns = 80, kRows = 25;
  const params = new URLSearchParams(location.search);
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const textScreen = document.getElementById("text");
  const message = document.getElementById("message");
  const statusLine = document.getElementById("status");
  const infoText = document.getElementById("info");
  const again = document.getElementById("again");
  const end = document.getElementById("end");
  const body = document.body;
  const sources = window.qv7Sources;
  const defaultTitle = document.title;
  // A single file made with qv7pack page --show carries its show in data-show.
  const showParams = body.dataset.show !== undefined ? new URLSearchParams(body.dataset.show) : params;
  const showing = showParams.has("show");

  // What the page exposes to tests and measurements.
  const qv7 = (window.qv7 = {
    resume: null,   // set while a test run holds
    started: 0,     // performance.now() when the current run's program started
    presents: [],   // performance.now() of the first presents of the current run
    busy: { count: 0, total: 0, max: 0 },  // the program's time between yields, in ms
    sleepEnd: 0,    // performance.now() at which the program's current sleep ends, 0 awake
    // A show's keys ({ run, scan, at: milliseconds since the run's program started }) and the
    // standard output of each run that ended, a character a byte.
    show: { keys: [], outputs: [] },
    press,          // types a key by its KeyboardEvent.code (touch.js)
    screen: "",     // how the canvas draws: "webgl2", or "2d" without it
  });

  // Opened from the disk, the folder page can read none of its parts and runs nothing; nor does
  // a page in a browser that lacks what it needs.
  const wasm = sources.fromDisk || sources.lacks ? null : sources.program();

  let run = null;    // the running instance: { module, ended, stopped, out, err }
  // As the program asks for them; the farewell is optional, its absence worth no word.
  const names = [body.dataset.archive, body.dataset.info, body.dataset.farewell];
  const kRequired = 2;
  let cp437 = null;  // the Unicode character of each CP437 code
  let files = null;  // [archive, info, farewell]: Uint8Array, or null when missing
  const fileNames = names.slice();  // the name each of them came by, as the program is given it
  const yours = names.map(() => false);  // which of them the visitor gave
  // The page's own files, fetched at once beside the program.
  const fetched = wasm && Promise.all(names.map((n, i) => sources.file(n, i < kRequired)))
    .then((results) => {
    files = results.map((r) => r.bytes || null);
    say(describeMissing(results));
    body.dataset.missing = results.slice(0, kRequired)
      .map((r, i) => (r.why ? names[i] : "")).join(" ").trim();
  });

  // Runs `task` as soon as the page has had the thread: a message comes without the delay that
  // browsers add to a chain of zero timeouts.
  const channel = new MessageChannel();
  const tasks = [];
  channel.port1.onmessage = () => tasks.shift()();
  function post(task) {
    tasks.push(task);
    channel.port2.postMessage(0);
  }

  function say(text) {
    message.textContent = text;
  }

  // ---- The picture ------------------------------------------------------------------------

  // The canvas shows the program's picture of palette indices through its DAC (256 colours,
  // widened by the host), both read where they are in the program's memory: present() takes
  // the rectangle that changed, and the colours when they changed. It draws with WebGL 2 where
  // that has a GPU, else with a 2D canvas: WebGL in software costs several times as much (the
  // software compositor reads each frame back). ?screen=webgl2 or ?screen=2d chooses.
  const screen = ((params.get("screen") || (gpu() ? "webgl2" : "2d")) === "webgl2" && glScreen()) ||
    canvasScreen();

  function gpu() {
    const gl = document.createElement("canvas")
      .getContext("webgl2", { failIfMajorPerformanceCaveat: true });
    const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    const hardware = !!gl && !(info && /swiftshader|llvmpipe|softpipe|software/i
      .test(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)));
    if (gl) gl.getExtension("WEBGL_lose_context")?.loseContext();  // its resources, now
    return hardware;
  }

  // Two textures, the picture and the colours, and a shader that looks each pixel's colour up
  // (nearest, whole texels: the colours exact); only the changed rectangle is uploaded and
  // drawn, the drawing buffer keeping the rest (and what it shows readable). After a lost
  // context the last picture is uploaded and drawn again.
  function glScreen() {
    const gl = canvas.getContext("webgl2",
      { alpha: false, antialias: false, depth: false, preserveDrawingBuffer: true });
    if (!gl) return null;
    qv7.screen = "webgl2";
    const shaders = [
      "void main(){gl_Position=vec4(gl_VertexID==1?3.:-1.,gl_VertexID==2?3.:-1.,0,1);}",
      "uniform highp usampler2D picture;uniform sampler2D dac;out vec4 colour;void main(){" +
        "colour=texelFetch(dac,ivec2(texelFetch(picture,ivec2(gl_FragCoord.x," + kHeight +
        ".-gl_FragCoord.y),0).r,0),0);}",
    ];
    const setup = () => {
      const program = gl.createProgram();
      shaders.forEach((source, i) => {
        const shader = gl.createShader(i ? gl.FRAGMENT_SHADER : gl.VERTEX_SHADER);
        gl.shaderSource(shader, "#version 300 es\nprecision highp float;" + source);
        gl.compileShader(shader);
        gl.attachShader(program, shader);
      });
      gl.linkProgram(program);
      gl.useProgram(program);
      gl.uniform1i(gl.getUniformLocation(program, "dac"), 1);
      for (const [unit, format, width, height] of [[1, gl.RGB8, 256, 1], [0, gl.R8UI, kWidth, kHeight]]) {
        gl.activeTexture(gl.TEXTURE0 + unit);
        gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
        gl.texStorage2D(gl.TEXTURE_2D, 1, format, width, height);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      }
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      gl.pixelStorei(gl.UNPACK_ROW_LENGTH, kWidth);
      gl.enable(gl.SCISSOR_TEST);
    };
    let last = null;  // the pointers of the last picture and colours
    canvas.addEventListener("webglcontextlost", (e) => e.preventDefault());
    canvas.addEventListener("webglcontextrestored", () => {
      setup();
      if (last) screen.present(run.module.HEAPU8, last[0], last[1], 0, 0, kWidth, kHeight);
    });
    setup();
    return {
      present(heap, pixels, rgb, x, y, w, h) {
        last = [pixels, rgb || last[1]];
        gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, w, h, gl.RED_INTEGER, gl.UNSIGNED_BYTE, heap,
          pixels + y * kWidth + x);
        if (rgb) {  // new colours change every pixel
          gl.activeTexture(gl.TEXTURE1);
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 256, 1, gl.RGB, gl.UNSIGNED_BYTE, heap, rgb);
          gl.activeTexture(gl.TEXTURE0);
          gl.scissor(0, 0, kWidth, kHeight);
        } else {
          gl.scissor(x, kHeight - y - h, w, h);
        }
        gl.drawArrays(gl.TRIANGLES, 0, 3);
      },
      clear() {
        gl.scissor(0, 0, kWidth, kHeight);
        gl.clear(gl.COLOR_BUFFER_BIT);
      },
    };
  }

  // The 2D canvas: the rectangle through the colours into its image.
  function canvasScreen() {
    // A low-latency canvas: what is drawn reaches the screen without a copy of the whole canvas
    // at each of the page's frames, which costs the renderer more than the program itself.
    const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
    const image = context.createImageData(kWidth, kHeight);
    const pixels32 = new Uint32Array(image.data.buffer);
    const table = new Uint32Array(256);  // little-endian: red in the lowest byte
    qv7.screen = "2d";
    return {
      present(heap, pixels, rgb, x, y, w, h) {
        if (rgb) {  // new colours change every pixel
          for (let i = 0; i < 256; ++i) {
            const c = rgb + 3 * i;
            table[i] = 0xff000000 | heap[c + 2] << 16 | heap[c + 1] << 8 | heap[c];
          }
          x = y = 0;
          w = kWidth;
          h = kHeight;
        }
        for (let row = y * kWidth + x; row < (y + h) * kWidth; row += kWidth) {
          for (let i = row; i < row + w; ++i) pixels32[i] = table[heap[pixels + i]];
        }
        context.putImageData(image, 0, 0, x, y, w, h);
      },
      clear: () => context.fillRect(0, 0, kWidth, kHeight),
    };
  }

  // The canvas fits the room's width or height, whichever binds (in fullscreen, the screen;
  // otherwise the window's width and the height left beside the page's controls): at the
  // largest whole multiple of 640x480 device pixels while 640x480 CSS pixels fit, below that
  // as large as fits, in whole device pixels of 4:3.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage || "filled" in body.dataset;
    const padding = parseFloat(getComputedStyle(body).paddingLeft) * 2;
    const width = full ? window.innerWidth : document.documentElement.clientWidth - padding;
    const height = full ? window.innerHeight : window.innerHeight - 96;
    const fit = Math.min(width / kWidth, height / kHeight);
    const scale = fit >= 1 ? Math.floor(fit * ratio) : Math.floor(fit * ratio * kWidth / 4) * 4 / kWidth;
    const cssWidth = kWidth * scale / ratio, cssHeight = kHeight * scale / ratio;
    for (const element of [canvas, textScreen]) {
      element.style.width = cssWidth + "px";
      element.style.height = cssHeight + "px";
    }
    // The text screen's 80 columns at the canvas's size, but never smaller than a text can be
    // read: on a phone its lines then wrap.
    const fontSize = Math.max(cssWidth / kColumns / 0.6, kSmallestTextPx);
    textScreen.style.fontSize = fontSize + "px";
    textScreen.style.lineHeight = Math.max(cssHeight / kRows, fontSize * 1.2) + "px";
    textScreen.style.height = "";
    textScreen.style.minHeight = cssHeight + "px";
  }
  const kSmallestTextPx = 12;

  // Fullscreen where the browser lets the picture's element have it (iPhone Safari does not):
  // else the picture fills the window, with a button back to the page. In fullscreen the
  // page asks for Esc as a key of its own where the browser has that (the Keyboard Lock of
  // Chromium: holding Esc then leaves); elsewhere Esc leaves fullscreen and never reaches it.
  const canFullscreen = typeof stage.requestFullscreen === "function" &&
    document.fullscreenEnabled !== false;
  const restore = document.getElementById("restore");
  if (!canFullscreen) document.getElementById("full").textContent = "Fill the window (Alt+Enter)";

  function enterFullscreen() {
    if (!canFullscreen) {
      body.dataset.filled = "";
      restore.hidden = false;
      layout();
      return;
    }
    stage.requestFullscreen().then(() => navigator.keyboard?.lock?.(["Escape"]))
      .catch(() => {});
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ("filled" in body.dataset) leaveFill();
    else enterFullscreen();
    canvas.focus();
  }

  function leaveFill() {
    delete body.dataset.filled;
    restore.hidden = true;
    layout();
  }

  // The program's text output as the text-mode screen shows it: carriage return, line feed,
  // backspace and bell act as on the BIOS teletype; other codes are CP437 characters, or the
  // letters the archive records laid into them.
  function renderText() {
    const rows = [[]];
    let x = 0;
    for (const c of run.out) {
      let row = rows[rows.length - 1];
      if (c === 13) x = 0;
      else if (c === 10) {
        rows.push([]);
        if (rows.length > kRows) rows.shift();
      } else if (c === 8) x = Math.max(0, x - 1);
      else if (c !== 7) {
        if (x === kColumns) {
          rows.push((row = []));
          if (rows.length > kRows) rows.shift();
          x = 0;
        }
        while (row.length < x) row.push(" ");
        row[x++] = (run.shown || cp437)[c];
      }
    }
    textScreen.textContent = rows.map((r) => r.join("")).join("\n");
  }

  function showText(text) {
    canvas.hidden = text;
    textScreen.hidden = !text;
    if (text) renderText();
  }

  // ---- The files -------------------------------------------------------------------------

  // The organiser's own text (beside the folder page, or in the single file), once fetched.
  const ownText = wasm && sources.file(body.dataset.sourceText, false)
    .then((r) => (r.bytes ? new TextDecoder().decode(r.bytes) : null));
  let partyText = null;

  // The party's text below the canvas, its addresses as links (party_text.js), and the page
  // titled by it unless the title was given: the organiser's own text beside the page's own
  // info text; else the info text, decoded through the archive's font (CP437 but for the
  // letters laid into codes; CR LF ends a line) once for each text and archive given, a slice at
  // a time between the program's yields, so that no text of any size holds the page. It shows
  // what the viewer can: no more lines than the PC's memory lets the program lay out, and no
  // more than kShownBytes; a last line tells what was left out.
  const kShownBytes = 512 * 1024;
  const kSliceBytes = 32 * 1024;
  let infoShown;  // [text, archive] of the text shown, or being decoded (null: none)

  // The character each code shows as in the archive's font: CP437's, but for the letters its
  // record names laid into codes (the info text's and the farewell's).
  function fontCharacters(module) {
    const laid = module._web_info_characters() >> 2;
    return Array.from(module.HEAPU32.subarray(laid, laid + 256), (c) => String.fromCodePoint(c));
  }

  function showParty(text) {
    qv7Party.show(infoText, text);
    if (!("title" in body.dataset)) document.title = qv7Party.title(text) || defaultTitle;
    body.dataset.info = "shown";
  }

  function showInfo(module) {
    const bytes = files[1];
    if (infoShown && infoShown[0] === bytes && infoShown[1] === files[0]) return;
    const shown = (infoShown = [bytes, files[0]]);
    infoText.textContent = "";
    delete body.dataset.info;
    if (partyText !== null && !yours[1]) {
      showParty(partyText);
      return;
    }
    if (!bytes) {
      showParty("");
      return;
    }
    const megabytes = Number(params.get("memory")) || 0;
    const most = module._web_most_lines(bytes.length, megabytes);
    const pc = "a PC of " + (megabytes || 64) + " MB";
    const chars = fontCharacters(module);
    let at = 0, lines = 0;
    const slice = () => {
      if (infoShown !== shown) return;  // another text came meanwhile
      const end = Math.min(bytes.length, kShownBytes, at + kSliceBytes);
      let text = "";
      for (; at < end && lines < most; ++at) {
        const c = bytes[at];
        if (c === 13 && bytes[at + 1] === 10) continue;
        if (c === 10) ++lines;
        text += c === 10 ? "\n" : chars[c];
      }
      if (text) infoText.append(text);
      const full = lines >= most || at >= kShownBytes;
      if (at < bytes.length && !full) {
        setTimeout(slice, 0);
        return;
      }
      const left = bytes.length - at;
      if (left > 0) {
        const why = most < 0 ? "the text does not fit the memory of " + pc +
          ", so the viewer shows none of it"
          : lines >= most ? "on " + pc + " the viewer has room for at most " + count(most) + " lines"
          : "this page shows at most " + count(kShownBytes) + " bytes of it";
        infoText.append((text && !text.endsWith("\n") ? "\n" : "") + "[" + count(left) +
          " more bytes of the text are not shown: " + why + ".]\n");
      }
      showParty(infoText.textContent);
    };
    setTimeout(slice, 0);
  }

  // 1234567 as "1,234,567".
  function count(n) {
    return String(n).replace(/\B(?=(\d{3})+$)/g, ",");
  }

  // A file name as messages quote it: in quotes, with anything invisible or unprintable as an
  // escape, so that a name that only looks right shows what it is.
  function quoted(name) {
    return "\"" + name.replace(/["\\]|\p{C}|(?! )\p{Z}/gu, (c) =>
      c === "\"" || c === "\\" ? "\\" + c
        : "\\u{" + c.codePointAt(0).toString(16).toUpperCase() + "}") + "\"";
  }

  function describeMissing(results) {
    const lines = [];
    results.slice(0, kRequired).forEach((r, i) => {
      if (!r.why) return;
      const url = new URL(names[i], location.href).href;
      lines.push(sources.packed ? names[i] + " is not in this page." :
        names[i] + " could not be fetched from " + url + " (" + r.why + ").");
    });
    if (results[0].why) {
      lines.push("Without " + names[0] + " the program ends at once (status 0) and nothing " +
        "shows: copy the invitation's two files beside this page, or open or drop your own.");
    } else if (results[1].why) {
      lines.push("The intro runs; the info viewer has no text to show.");
    }
    return lines.join(" ");
  }

  // A visitor's own files, by name (any case): those given replace the page's, which stay for
  // the others; a run waits for the second of the two files when the page has none of its own.
  // Nothing leaves the page.
  function useOwnFiles(list) {
    if (!wasm) return;
    const given = Array.from(list);
    const picked = names.map((n) => given.find((f) => f.name.toLowerCase() === n.toLowerCase()));
    if (!picked.some((f) => f)) {
      say("None of " + names.join(", ") + " was among " +
        given.map((f) => quoted(f.name)).join(", ") + ": give the invitation's files by these names.");
      return;
    }
    const read = (f) => (f ? f.arrayBuffer().catch((e) => Promise.reject(quoted(f.name) +
      " could not be read (" + e.message + ").")) : null);
    Promise.all(picked.map(read).concat(fetched)).catch((why) => say(why)).then((buffers) => {
      if (!buffers) return;
      buffers.forEach((b, i) => {
        if (!b || i >= names.length) return;
        files[i] = new Uint8Array(b);
        fileNames[i] = picked[i].name;
        yours[i] = true;
      });
      // The visitor's files by the names they came by, or the page's own.
      const list = (which) => fileNames.filter((n, i) => files[i] && yours[i] === which)
        .join(" and ");
      const missing = names.slice(0, kRequired).filter((n, i) => !files[i]);
      if (missing.length) {
        say("Read your " + list(true) + " (in this page, not uploaded); this page has no " +
          missing.join(" or ") + " of its own: give yours too and the intro runs.");
        return;
      }
      say("Running your " + list(true) + (list(false) ? " with this page's own " + list(false) : "") +
        " (yours are read in this page, not uploaded).");
      start();
    });
  }

  // ---- The program -----------------------------------------------------------------------

  // The host's options from the page's address: ?memory=MB (the PC's extended memory), and
  // for the test mode ?test&keys=SCRIPT&hold=N,...
  function hostArguments() {
    const args = [];
    if (params.get("memory")) args.push("--memory", params.get("memory"));
    if (showing) {
      args.push("--show");
      for (const name of ["intro", "step"]) {
        if (showParams.get(name)) args.push("--" + name, showParams.get(name));
      }
    }
    if (!params.has("test")) return args;
    args.push("--test");
    if (params.get("keys")) args.push("--keys", params.get("keys"));
    if (params.get("hold")) args.push("--hold", params.get("hold"));
    return args;
  }

  // Gives the machine of `module` a file, which the program finds by its DOS name: copied a
  // slice at a time, so that a file of any size never holds the page; `then` once it is all
  // there, unless `self` was stopped meanwhile.
  const kCopySlice = 8 << 20;
  function giveFile(module, name, bytes, self, then) {
    const at = module._web_file_name();
    const code = name.slice(0, 63);
    for (let i = 0; i < code.length; ++i) module.HEAPU8[at + i] = code.charCodeAt(i) & 0xff;
    module.HEAPU8[at + code.length] = 0;
    const to = module._web_file(bytes.length);  // the memory may grow: HEAPU8 is taken after
    let done = 0;
    const copy = () => {
      if (self.stopped) return;
      const end = Math.min(bytes.length, done + kCopySlice);
      module.HEAPU8.set(bytes.subarray(done, end), to + done);
      done = end;
      if (done < bytes.length) setTimeout(copy, 0);
      else then();
    };
    copy();
  }

  // Starts a new instance of the program on a new machine with `files`; a running one is
  // abandoned where it waits.
  function start() {
    if (run) run.stopped = true;
    const self = { module: null, ended: false, stopped: false, out: [], err: [], wake: 0,
                   wakeNow: null };
    run = self;
    qv7.presents = [];
    qv7.busy = { count: 0, total: 0, max: 0 };
    delete body.dataset.status;
    delete body.dataset.held;
    delete body.dataset.waitsForTab;
    statusLine.textContent = "";
    again.hidden = true;
    end.hidden = false;
    showText(false);
    screen.clear();

    // Resumes the program where it yielded. Its exit ends the call with an ExitStatus, the
    // run-time's way of unwinding the program's stack.
    const resume = (wake) => {
      if (self.stopped) return;
      try {
        wake();
      } catch (e) {
        if (!self.ended) throw e;
      }
    };

    const page = {
      sleep(ms, wake) {
        const now = performance.now();
        const busy = now - self.wake;
        qv7.busy.count++;
        qv7.busy.total += busy;
        qv7.busy.max = Math.max(qv7.busy.max, busy);
        const go = () => {
          self.wakeNow = null;
          qv7.sleepEnd = 0;
          if (self.stopped) return;
          if (document.hidden) {
            body.dataset.waitsForTab = "";
            document.addEventListener("visibilitychange", go, { once: true });
            return;
          }
          delete body.dataset.waitsForTab;
          self.wake = performance.now();
          resume(wake);
        };
        if (heldForMotion(self, go)) return;
        if (ms > 0) {
          // A key that comes during a sleep past retraces ends it (press, below).
          const timer = setTimeout(go, ms);
          qv7.sleepEnd = now + ms;
          self.wakeNow = () => {
            clearTimeout(timer);
            self.wakeNow = null;
            post(go);
          };
        } else {
          post(go);
        }
      },
      hold(n, wake) {
        body.dataset.held = n;
        qv7.resume = () => {
          qv7.resume = null;
          delete body.dataset.held;
          setTimeout(() => resume(wake), 0);
        };
      },
      present(heap, pixels, rgb, x, y, w, h) {
        if (self.stopped) return;
        screen.present(heap, pixels, rgb, x, y, w, h);
        if (qv7.presents.length < 8) qv7.presents.push(performance.now());
      },
      showKey(scan) {
        if (self.stopped) return;
        qv7.show.keys.push({ run: qv7.show.outputs.length, scan, at: performance.now() - qv7.started });
      },
      output(fd, bytes) {
        for (const c of bytes) (fd === 2 ? self.err : self.out).push(c);
      },
      mode(graphics) {
        if (self.stopped) return;
        if (showing && !graphics) {  // between the runs of a show, black
          screen.clear();
          return;
        }
        showText(!graphics);
      },
    };

    createQv7({
      noInitialRun: true,
      page: page,
      instantiateWasm(imports, receive) {
        wasm.then((m) => WebAssembly.instantiate(m, imports)).then((i) => receive(i));
        return {};
      },
      onExit(status) {
        self.ended = true;
        if (self.stopped) return;
        if (showing && status === 0 && files[0]) {
          qv7.show.outputs.push(String.fromCharCode.apply(null, self.out));
          body.dataset.runs = qv7.show.outputs.length;
          post(start);  // once this run has unwound
          return;
        }
        showText(true);
        const err = String.fromCharCode.apply(null, self.err).trim();
        statusLine.textContent = "The program ended with exit status " + status + "." +
          (err ? " " + err : "");
        body.dataset.status = status;
        again.hidden = false;
        end.hidden = true;
      },
    }).then((module) => {
      if (self.stopped) return;
      self.module = module;
      if (!cp437) {
        cp437 = [];
        for (let c = 0; c < 256; ++c) cp437.push(String.fromCharCode(module._web_cp437(c)));
      }
      Promise.all([fetched, ownText]).then(([, text]) => {
        if (self.stopped) return;
        partyText = text;
        const given = files.map((bytes, i) => [fileNames[i], bytes]).filter(([, b]) => b);
        const giveNext = () => {
          if (self.stopped) return;
          if (given.length) {
            const [name, bytes] = given.shift();
            giveFile(module, name, bytes, self, giveNext);
            return;
          }
          showInfo(module);  // with the archive given, whose font the text is decoded through
          self.wake = qv7.started = performance.now();
          // The console's characters: the farewell's laid letters as the archive records them.
          self.shown = fontCharacters(module);
          module.callMain(hostArguments());
        };
        giveNext();
      });
    });
  }

  // ---- Keys ------------------------------------------------------------------------------

  // Keys reach the program while the canvas (or nothing else) has the focus. Alt+Enter is the
  // page's. The page's own action of a PC key is prevented (Space and the cursor keys scroll),
  // except for Tab, the function keys and Ctrl or Meta combinations, which stay the browser's.
  window.addEventListener("keydown", (e) => {
    if (e.altKey && (e.code === "Enter" || e.code === "NumpadEnter")) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    const target = document.activeElement;
    if (target !== canvas && target !== body && target !== stage) return;
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState("CapsLock") ? 8 : 0) | (e.getModifierState("NumLock") ? 16 : 0);
    const known = press(e.code, modifiers);
    if (known) playAnimation();
    if (known && !e.ctrlKey && !e.metaKey && e.code !== "Tab" && !/^F\d+$/.test(e.code)) {
      e.preventDefault();
    }
  });

  // Types the key of KeyboardEvent.code `code` with keyboard::Modifier flags into the running
  // program; once it has ended, Space runs it again. True when it is a key of the PC.
  function press(code, modifiers = 0) {
    if (!run || !run.module) return false;
    if (run.ended) {
      if (code === "Space") runAgain();
      return code === "Space";
    }
    const module = run.module;
    const buffer = module._web_key_code();
    code = code.slice(0, 31);
    for (let i = 0; i < code.length; ++i) module.HEAPU8[buffer + i] = code.charCodeAt(i) & 0x7f;
    module.HEAPU8[buffer + code.length] = 0;
    const typed = module._web_key(modifiers);
    if (typed === 2 && run.wakeNow) run.wakeNow();
    return typed !== 0;
  }

  // ---- Reduced motion ---------------------------------------------------------------------

  // For a visitor who asked for less motion, the first run holds at its first sleep once the
  // animation's first frame has shown (the third present: the mode's black screen, the title,
  // then the first frame in its window), until "Play the animation" or a key of the PC; the
  // clock stands still meanwhile.
  const play = document.getElementById("play");
  let motionHold = !params.has("test") && !showing &&
    window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;
  let motionWake = null;

  function heldForMotion(self, wake) {
    if (!motionHold || qv7.presents.length < 3) return false;
    motionWake = wake;
    body.dataset.heldForMotion = "";
    play.hidden = false;
    return true;
  }

  function playAnimation() {
    if (!motionHold) return;
    motionHold = false;
    play.hidden = true;
    delete body.dataset.heldForMotion;
    if (motionWake) post(motionWake);
    motionWake = null;
  }

  function runAgain() {
    start();
    canvas.focus();
  }

  document.getElementById("full").addEventListener("click", toggleFullscreen);
  restore.addEventListener("click", () => {
    leaveFill();
    canvas.focus();
  });
  play.addEventListener("click", () => {
    playAnimation();
    canvas.focus();
  });
  document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement) navigator.keyboard?.unlock?.();
  });
  again.addEventListener("click", runAgain);
  end.addEventListener("click", () => {
    press("Escape");
    canvas.focus();
  });
  // The organiser's preview of their own files (the folder page's; the page that qv7pack page
  // makes for visitors has none). The input is emptied once its files are taken, so that
  // picking the same file again (changed since, perhaps) is a change too and starts a new run.
  const picker = document.getElementById("files");
  if (picker) {
    picker.addEventListener("change", (e) => {
      useOwnFiles(e.target.files);
      e.target.value = "";
    });
    window.addEventListener("dragover", (e) => e.preventDefault());
    window.addEventListener("drop", (e) => {
      e.preventDefault();
      if (e.dataTransfer.files.length) useOwnFiles(e.dataTransfer.files);
    });
  }
  window.addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  layout();
  canvas.focus();
  if (!wasm) {
    say(sources.fromDisk || sources.lacks);
    body.dataset[sources.fromDisk ? "fromDisk" : "lacks"] = "";
    if (picker) picker.disabled = true;
    end.hidden = true;
  } else if (showing) {
    // A browser enters fullscreen only on a gesture: the show starts with one.
    const button = document.getElementById("show");
    body.dataset.show = "";
    button.hidden = false;
    button.addEventListener("click", () => {
      button.hidden = true;
      enterFullscreen();
      canvas.focus();
      start();
    }, { once: true });
  } else {
    start();
  }
})();
