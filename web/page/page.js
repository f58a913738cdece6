// The page around the runner's WebAssembly: loads its files with a progress
// bar, mounts the save folder on IndexedDB, starts the run with the page's
// query as its options, unlocks sound at the first touch, pauses sound with a
// hidden tab, measures the safe area a notch leaves for the game (see
// runnerSafeArea), shows every error on the page, and registers the service worker
// that keeps the game playable offline. The game's own lines go to the
// console: standard output as console.log, standard error as console.warn.
'use strict';

(function () {
  const overlay = document.getElementById('overlay');
  const fill = document.getElementById('fill');
  const bar = document.getElementById('bar');
  const statusLine = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  const errorBox = document.getElementById('error');
  const errorText = document.getElementById('error-text');
  const notice = document.getElementById('notice');
  const loadStart = performance.now();

  // What tests and the benchmark read; nothing in it steers the game.
  const state = (window.runnerPage = {
    loadStart,
    firstFrameMs: null,
    ended: null, // the exit status once the run is over
    persisted: 0, // completed copies of the save folder to IndexedDB
    saveKept: false, // whether progress is kept across visits
    errors: [],
  });

  let failed = false;
  function showError(text) {
    state.errors.push(text);
    if (failed) {
      errorText.textContent += '\n' + text;
      return;
    }
    failed = true;
    errorText.textContent = text;
    errorBox.hidden = false;
    overlay.classList.add('done');
  }
  document.getElementById('error-reload').addEventListener('click', () => location.reload());

  let noticeTimer = 0;
  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => (notice.hidden = true), 6000);
  }

  // --- The safe area: what a notch or a system bar leaves of the canvas -----
  // The browser gives its insets from the viewport's edges only to CSS
  // (env(safe-area-inset-*), with viewport-fit=cover); a hidden element
  // padded by them measures them. The game asks at each resize, in CSS
  // pixels from the canvas's edges (the canvas may not touch every edge).
  const safeProbe = document.createElement('div');
  safeProbe.id = 'safe-probe';
  safeProbe.setAttribute('aria-hidden', 'true');
  document.body.appendChild(safeProbe);
  window.runnerSafeArea = () => {
    const style = getComputedStyle(safeProbe);
    const inset = (side) => parseFloat(style['padding' + side]) || 0;
    const box = canvas.getBoundingClientRect();
    const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
    return [
      Math.max(0, inset('Left') - box.left),
      Math.max(0, inset('Top') - box.top),
      Math.max(0, inset('Right') - (width - box.right)),
      Math.max(0, inset('Bottom') - (height - box.bottom)),
    ];
  };

  window.addEventListener('error', (e) => showError(String(e.message || e.error || e)));
  window.addEventListener('unhandledrejection', (e) => showError(String(e.reason && e.reason.message || e.reason)));

  function progress(fraction, text) {
    const percent = Math.round(Math.min(1, fraction) * 100);
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
    if (text) statusLine.textContent = text;
  }

  // Reads a file whole, reporting each piece that arrives.
  async function fetchBytes(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error('cannot load ' + url + ': ' + response.status + ' ' + response.statusText);
    if (!response.body || !response.body.getReader) {
      const buffer = await response.arrayBuffer();
      onBytes(buffer.byteLength);
      return buffer;
    }
    const reader = response.body.getReader();
    const pieces = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      pieces.push(value);
      length += value.byteLength;
      onBytes(value.byteLength);
    }
    const whole = new Uint8Array(length);
    let offset = 0;
    for (const piece of pieces) {
      whole.set(piece, offset);
      offset += piece.byteLength;
    }
    return whole.buffer;
  }

  // --- The save folder: /save on IndexedDB (IDBFS) -------------------------
  let saveMounted = false;
  let syncing = false;
  let syncAgain = false;
  function mountSave() {
    const FS = window.FS;
    FS.mkdir('/save');
    try {
      FS.mount(window.IDBFS, {}, '/save');
    } catch (e) {
      showNotice('Progress cannot be kept in this browser (' + e + ').');
      return;
    }
    window.addRunDependency('save-folder');
    FS.syncfs(true, (error) => {
      if (error) {
        showNotice('Progress cannot be kept in this browser (' + error + ').');
      } else {
        saveMounted = true;
        state.saveKept = true;
      }
      window.removeRunDependency('save-folder');
    });
  }
  // Copies the save folder to IndexedDB: one transaction, so a copy that
  // cannot finish (a closed tab, a full disk) leaves the previous one.
  function persist() {
    if (!saveMounted) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    window.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) showNotice('Progress not saved in the browser: ' + error);
      else state.persisted++;
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  }

  // --- Sound: browsers start audio only after a gesture --------------------
  let soundUnlocked = false;
  function audioContexts() {
    const contexts = [];
    const al = window.AL;
    if (al && al.contexts) for (const id in al.contexts) if (al.contexts[id] && al.contexts[id].audioCtx) contexts.push(al.contexts[id].audioCtx);
    return contexts;
  }
  function unlockSound() {
    soundUnlocked = true;
    for (const context of audioContexts()) if (context.state !== 'running') context.resume().catch(() => {});
  }
  for (const type of ['pointerdown', 'touchend', 'keydown']) window.addEventListener(type, unlockSound, { capture: true, passive: true });
  document.addEventListener('visibilitychange', () => {
    // The game pauses at once (and saves), the sound stops with it; both
    // resume on return.
    if (window.Module && window.Module._runner_page_visible) window.Module._runner_page_visible(document.hidden ? 0 : 1);
    for (const context of audioContexts()) {
      if (document.hidden) context.suspend().catch(() => {});
      else if (soundUnlocked) context.resume().catch(() => {});
    }
    if (document.hidden) persist();
  });
  window.addEventListener('pagehide', persist);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- The run --------------------------------------------------------------
  const stderrLines = [];
  window.Module = {
    arguments: [location.search],
    canvas,
    preRun: [mountSave],
    print: (line) => console.log(line),
    printErr: (line) => {
      console.warn(line);
      stderrLines.push(line);
      if (stderrLines.length > 200) stderrLines.shift();
      if (/^runner: no window/.test(line)) showError('This browser cannot draw the game (WebGL 2).\n' + line);
      else if (/^runner: progress not saved/.test(line)) showNotice(line.replace(/^runner: /, ''));
    },
    onAbort: (what) => showError('The game stopped: ' + what + '\n' + stderrLines.slice(-10).join('\n')),
    runnerFirstFrame: () => {
      // From the start of the page's load (the navigation).
      state.firstFrameMs = performance.now();
      overlay.classList.add('done');
      canvas.focus();
      registerServiceWorker();
    },
    runnerEnded: (status, frames) => {
      state.frames = frames || 0;
      state.runMs = state.firstFrameMs === null ? 0 : performance.now() - state.firstFrameMs;
      state.ended = status;
      if (status !== 0) showError('The game ended with status ' + status + '.\n' + stderrLines.slice(-20).join('\n'));
    },
    runnerPersist: persist,
  };

  async function start() {
    if (!document.createElement('canvas').getContext('webgl2')) {
      showError('This browser cannot draw the game: it has no WebGL 2.');
      return;
    }
    const sizes = await (await fetch('files.json')).json();
    const total = sizes['runner.wasm'] + sizes['runner.data'] + sizes['runner.js'];
    let arrived = 0;
    const onBytes = (n) => {
      arrived += n;
      progress(arrived / total, 'Loading… ' + Math.round((100 * arrived) / total) + '%');
    };
    const [wasm, data] = await Promise.all([fetchBytes('runner.wasm', onBytes), fetchBytes('runner.data', onBytes)]);
    downloaded = { build: sizes.build, files: { 'runner.wasm': wasm, 'runner.data': data } };
    window.Module.wasmBinary = wasm;
    window.Module.getPreloadedPackage = () => data;
    const script = document.createElement('script');
    script.src = 'runner.js';
    script.onload = () => onBytes(sizes['runner.js']);
    script.onerror = () => showError('cannot load runner.js');
    progress(arrived / total, 'Starting…');
    document.body.appendChild(script);
  }
  start().catch((e) => showError(String(e && e.message || e)));

  // Registered once the game draws: its copy of the files then comes from
  // the browser's cache (a revalidation each), not from a second download
  // that would compete with the first.
  // The page hands the worker the large files it has already downloaded.
  let downloaded = null; // {build, files: {name: bytes}}
  async function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    try {
      if (downloaded && window.caches) {
        const cache = await caches.open('runner-' + downloaded.build);
        for (const [name, type] of [['runner.wasm', 'application/wasm'], ['runner.data', 'application/octet-stream']])
          await cache.put(name, new Response(downloaded.files[name], { headers: { 'Content-Type': type } }));
      }
      downloaded = null;
      await navigator.serviceWorker.register('sw.js');
    } catch (e) {
      console.warn('no offline play: ' + e);
    }
  }
})();
