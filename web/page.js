// The page around the show: the options from the address, the content
// fetched over HTTP (what the loading screen needs first, then the rest
// while the show's own loading screen counts it), the click that starts the
// sound, the letterboxed and fullscreen canvas, and the lines the program
// says. The program reads and sets what it needs through `zelvanePage`
// (src/platform/web_page_web.cpp); tests read `window.zelvane`.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const stage = document.getElementById("stage");
  const startBox = document.getElementById("start");
  const againBox = document.getElementById("again");
  const progressText = document.getElementById("progress");
  const statusText = document.getElementById("status");
  const messages = document.getElementById("messages");

  // What the page shows and what its tests read.
  const page = {
    phase: -1,
    state: null,
    frameTimes: [],  // [when, ms in the show's frame callback], the last few hundred frames
    lines: [],
    firstPictureMs: null,
    startedMs: null,
    download: { received: 0, size: 1, done: false, files: 0, missing: [] },
    manifest: null,
  };
  window.zelvane = page;

  // --- The options of the address, as the program's command-line words ---
  // ?start=84000&overlay=1&fixed-fps=25&shot=3000 (a repeated shot= or a
  // comma list takes several shots; the page holds the last one).
  function argumentsFromAddress() {
    const words = [];
    const params = new URLSearchParams(window.location.search);
    for (const [name, value] of params) {
      if (name === "shot") {
        for (const ms of value.split(",")) {
          if (ms === "") continue;
          words.push("--shot", ms + "=/shots/" + ms.replace(/[^0-9.]/g, "_") + ".png");
        }
      } else if (value === "" || value === "1" || value === "true") {
        words.push("--" + name);
      } else if (value !== "0" && value !== "false") {
        words.push("--" + name, value);
      }
    }
    return words;
  }

  function say(line) {
    page.lines.push(line);
    const item = document.createElement("li");
    item.textContent = line;
    messages.appendChild(item);
  }

  // --- The content ---
  async function gunzip(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The animation's own bytes back from their stored order
  // (scripts/web_content.py says how it was stored).
  function decodeAnimation(stored) {
    const view = new DataView(stored.buffer, stored.byteOffset, stored.byteLength);
    const headerLength = view.getUint32(0, true);
    const distanceBytes = view.getUint32(4, true);
    const header = stored.subarray(8, 8 + headerLength);
    const hv = new DataView(header.buffer, header.byteOffset, header.byteLength);
    const frames = hv.getInt32(0, true);
    let objects = 0;
    for (let f = 0; f < frames; ++f) objects += hv.getInt32(8 + 8 * f, true);
    const table = 8 + 8 * frames;
    const vertices = [];
    let total = 0;
    for (let i = 0; i < objects; ++i) {
      vertices.push(hv.getInt32(table + 12 * i, true));
      total += vertices[i];
    }
    const distances = new Uint16Array(stored.slice(8 + headerLength, 8 + headerLength + distanceBytes).buffer);
    const planes = stored.subarray(8 + headerLength + distanceBytes);
    const n = planes.length / 4;
    const values = new Uint8Array(planes.length);
    for (let b = 0; b < 4; ++b) {
      const plane = planes.subarray(b * n, (b + 1) * n);
      for (let i = 0; i < n; ++i) values[4 * i + b] = plane[i];
    }
    const valueWords = new Uint32Array(values.buffer);
    const out = new Uint8Array(headerLength + 24 * total);
    out.set(header, 0);
    const words = new Uint32Array(out.buffer);
    let d = 0;
    let v = 0;
    for (let block = 0; block < 2; ++block) {
      const base = headerLength / 4 + block * 3 * total;
      let first = 0;
      let previous = null;
      for (const count of vertices) {
        const run = new Uint16Array(count);
        const same = previous !== null && previous.length === count;
        for (let k = 0; k < count; ++k) {
          const distance = distances[d++] ^ (same ? previous[k] : 0);
          run[k] = distance;
          const at = base + 3 * (first + k);
          if (distance === 0) {
            words[at] = valueWords[v];
            words[at + 1] = valueWords[v + 1];
            words[at + 2] = valueWords[v + 2];
            v += 3;
          } else {
            const from = at - 3 * distance;
            words[at] = words[from];
            words[at + 1] = words[from + 1];
            words[at + 2] = words[from + 2];
          }
        }
        previous = run;
        first += count;
      }
    }
    return out;
  }

  // One file: its bytes as the program reads them, or null when the server
  // has none (the program then says the file is missing, as it would on a
  // desktop). A stored form that does not unpack is handed over as it came:
  // the program says what is wrong with it.
  async function fetchFile(entry) {
    let response;
    try {
      response = await fetch(entry.url);
    } catch (error) {
      return null;
    }
    if (!response.ok) return null;
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      page.download.received += value.length;
    }
    let bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    if (entry.enc === "raw") return bytes;
    // A server may have unpacked it already.
    const packed = bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;
    try {
      if (packed) bytes = await gunzip(bytes);
      if (entry.enc === "abin") bytes = decodeAnimation(bytes);
    } catch (error) {
      // as it came
    }
    return bytes;
  }

  function writeFile(path, bytes) {
    const folder = path.substring(0, path.lastIndexOf("/"));
    Module.FS.mkdirTree("/" + folder);
    Module.FS.writeFile("/" + path, bytes);
  }

  async function fetchAll(entries, parallel) {
    let next = 0;
    async function worker() {
      while (next < entries.length) {
        const entry = entries[next++];
        const bytes = await fetchFile(entry);
        if (bytes) writeFile(entry.path, bytes);
        else page.download.missing.push(entry.path);
        page.download.files += 1;
      }
    }
    const workers = [];
    for (let i = 0; i < parallel; ++i) workers.push(worker());
    await Promise.all(workers);
  }

  // The manifest and what the loading screen shows, before the program
  // starts; the rest while it shows the loading screen.
  async function download() {
    let manifest = { files: [], size: 1 };
    try {
      const response = await fetch("manifest.json", { cache: "no-cache" });
      if (!response.ok) throw new Error("HTTP " + response.status);
      manifest = await response.json();
    } catch (error) {
      say("zelvane: manifest.json: the page's list of content could not be read (" + error.message + ")");
    }
    page.manifest = manifest;
    page.download.size = Math.max(1, manifest.size);
    Module.FS.mkdirTree("/veri");
    Module.FS.mkdirTree("/shots");
    await fetchAll(manifest.files.filter((f) => f.first), 2);
    Module.removeRunDependency("zelvane-content");
    await fetchAll(manifest.files.filter((f) => !f.first), 4);
    page.download.done = true;
  }

  // For tests: every restored file against the SHA-256 of its source.
  page.verify = async function () {
    const wrong = [];
    for (const entry of page.manifest.files) {
      let bytes;
      try {
        bytes = Module.FS.readFile("/" + entry.path);
      } catch (error) {
        wrong.push(entry.path + " (missing)");
        continue;
      }
      const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
      const hex = Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
      if (hex !== entry.sha256) wrong.push(entry.path);
    }
    return wrong;
  };
  // For tests: the shots the page took, as base64 PNG files by name.
  page.shots = function () {
    const taken = {};
    for (const name of Module.FS.readdir("/shots")) {
      if (!name.endsWith(".png")) continue;
      const bytes = Module.FS.readFile("/shots/" + name);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      taken[name] = btoa(text);
    }
    return taken;
  };

  // --- The canvas: letterboxed in the page, fullscreen on F or the button ---
  function fit() {
    const box = stage.getBoundingClientRect();
    const scale = Math.min(box.width / 1024, box.height / 768);
    canvas.style.width = Math.floor(1024 * scale) + "px";
    canvas.style.height = Math.floor(768 * scale) + "px";
  }
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);

  let startClicked = false;
  let playAgain = false;
  document.getElementById("play").addEventListener("click", () => { startClicked = true; });
  startBox.addEventListener("click", () => { startClicked = true; });
  document.getElementById("replay").addEventListener("click", () => { playAgain = true; });

  window.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    // The browser keeps Escape to leave fullscreen: there it does only
    // that, and the show plays on. Elsewhere it reaches the show (which
    // then stops, as it quits on a desktop).
    if (event.key === "Escape" && document.fullscreenElement) {
      event.stopImmediatePropagation();
      return;
    }
    if (event.code === "KeyF" && !event.repeat) toggleFullscreen();
    if (event.code === "Space" || event.code.startsWith("Arrow")) event.preventDefault();
    if (page.phase === 1 && (event.code === "Enter" || event.code === "Space")) startClicked = true;
  }, true);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());

  const phases = ["loading", "waiting", "playing", "ended", "held"];
  function setPhase(phase) {
    if (page.phase === -1 && page.firstPictureMs === null) page.firstPictureMs = performance.now();
    page.phase = phase;
    document.body.dataset.phase = phases[phase] || "";
    startBox.hidden = phase !== 1;
    againBox.hidden = phase !== 3;
    progressText.hidden = phase !== 0;
    if (phase === 2 && page.startedMs === null) page.startedMs = performance.now();
  }

  function showProgress() {
    if (page.phase === 0 || page.phase === -1) {
      const mb = (n) => (n / 1e6).toFixed(1);
      progressText.textContent = page.download.done
        ? "Preparing the show\u2026"
        : "Loading " + mb(page.download.received) + " of " + mb(page.download.size) + " MB";
    }
    if (page.state) {
      const t = page.state.showTime / 1000;
      statusText.textContent = Math.floor(t / 60) + ":" + (t % 60).toFixed(1).padStart(4, "0");
    }
    requestAnimationFrame(showProgress);
  }
  requestAnimationFrame(showProgress);

  window.Module = {
    canvas: canvas,
    arguments: argumentsFromAddress(),
    print: (line) => console.log(line),
    printErr: (line) => {
      console.warn(line);
      if (line.startsWith("zelvane: ")) say(line);
    },
    preRun: [
      () => {
        Module.addRunDependency("zelvane-content");
        download();
      },
    ],
    zelvanePage: {
      downloadFraction: () => Math.min(1, page.download.received / page.download.size),
      downloadDone: () => page.download.done,
      setPhase: setPhase,
      takeStartClick: () => {
        const clicked = startClicked;
        startClicked = false;
        return clicked;
      },
      takePlayAgain: () => {
        const asked = playAgain;
        playAgain = false;
        return asked;
      },
      publish: (state) => {
        page.state = state;
        page.frameTimes.push([performance.now(), state.stepMs]);
        if (page.frameTimes.length > 1000) page.frameTimes.splice(0, 500);
      },
    },
  };
})();
