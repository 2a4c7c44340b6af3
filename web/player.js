// The web player's page: loads the runtime (zorvik.js and zorvik.wasm, the machine compiled by
// emscripten) and the game's files, and steps the machine from the browser's animation frames,
// in real time like the desktop window. The canvas shows the 240 x 320 frame at the largest
// whole-number scale that fits; keys follow the desktop's table; mouse and touch are the stylus;
// the first gamepad is read every frame; settings live in the browser's storage per game.
//
// `zorvik export-web` writes the game's description before this script:
//   window.zorvikGame = {id, title, files: {NAME: null (fetched from game/NAME) or base64},
//                        wasm: base64 (single-file pages only)}
//
// Page options for tests (docs/web.md): ?clock=virtual leaves the stepping to the test through
// window.zorvikPlayer (the machine's clock alone, no wall clock); &script=URL plays an input
// script from the start.
(function () {
  'use strict';

  const kWidth = 240;
  const kHeight = 320;
  const kStep = { frame: 0, idle: 1, busy: 2, ended: 3 };
  // The desktop's key table (src/shell/sdl2/sdl_keys.cpp), by the key's meaning.
  const kKeys = {
    ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right',
    z: 'a', Z: 'a', x: 'b', X: 'b', c: 'c', C: 'c', Enter: 'start', ' ': 'action',
  };
  // The standard gamepad layout, as the desktop maps a game controller.
  const kPadButtons = { 12: 'up', 13: 'down', 14: 'left', 15: 'right', 0: 'a', 1: 'b', 2: 'c',
    9: 'start', 3: 'action' };
  const kStickThreshold = 0.5;

  const game = window.zorvikGame || { id: 'game', title: 'Zorvik', files: {} };
  const params = new URLSearchParams(location.search);
  const virtualClock = params.get('clock') === 'virtual';

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const picture = context.createImageData(kWidth, kHeight);
  const $ = (id) => document.getElementById(id);

  let zv = null;            // the module
  let running = false;      // a machine is there and has not ended
  let stopped = false;      // a fatal error: nothing more happens
  const messages = [];      // boxes the program showed, waiting for the dialog
  let dialogOpen = false;
  const consoleLines = [];  // what the program printed, line by line (tests read it)
  let consolePending = '';

  // --- errors -----------------------------------------------------------------------------

  function fatal(caption, text) {
    if (stopped) return;
    stopped = true;
    running = false;
    $('loading').hidden = true;
    $('message').hidden = true;
    $('error-caption').textContent = caption;
    $('error-text').textContent = text;
    $('error').hidden = false;
    console.error('[' + caption + '] ' + text);
  }
  window.addEventListener('error', (e) => fatal('The player failed', String(e.message)));
  window.addEventListener('unhandledrejection',
    (e) => fatal('The player failed', String(e.reason && e.reason.message || e.reason)));

  // --- layout -----------------------------------------------------------------------------

  function layout() {
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth / kWidth,
                                                  window.innerHeight / kHeight)));
    canvas.style.width = kWidth * scale + 'px';
    canvas.style.height = kHeight * scale + 'px';
  }
  window.addEventListener('resize', layout);
  layout();

  $('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  });

  function draw() {
    const ptr = zv._zv_frame_rgba();
    picture.data.set(zv.HEAPU8.subarray(ptr, ptr + kWidth * kHeight * 4));
    context.putImageData(picture, 0, 0);
  }

  // --- the module's side: texts, console, boxes, settings ----------------------------------

  // Windows-1252 bytes to text (the letters of 0x80-0x9F as that code page has them).
  const k1252 = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ';
  function bytesToText(bytes) {
    let text = '';
    for (const b of bytes) text += b >= 0x80 && b < 0xA0 ? k1252[b - 0x80] : String.fromCharCode(b);
    return text;
  }

  const storagePrefix = 'zorvik:' + game.id + ':';
  function storage() {
    try {
      return window.localStorage;
    } catch (e) {
      return null;  // storage switched off: settings are not kept
    }
  }

  const moduleOptions = {
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    // One character per byte, as the C++ side passes its Windows-1252 texts.
    zorvikBytes(ptr, size) {
      let text = '';
      for (let i = 0; i < size; i++) text += String.fromCharCode(this.HEAPU8[ptr + i]);
      return text;
    },
    zorvikMessage(caption, text) {
      messages.push({ caption: bytesToText(Array.from(caption, (c) => c.charCodeAt(0))),
                      text: bytesToText(Array.from(text, (c) => c.charCodeAt(0))) });
    },
    zorvikConsole(text) {
      consolePending += bytesToText(Array.from(text, (c) => c.charCodeAt(0)));
      let end;
      while ((end = consolePending.indexOf('\n')) >= 0) {
        const line = consolePending.slice(0, end);
        consolePending = consolePending.slice(end + 1);
        consoleLines.push(line);
        console.log(line);
      }
    },
    zorvikSettingRead(key) {
      const store = storage();
      const value = store ? store.getItem(storagePrefix + key) : null;
      return value === null ? null : value;
    },
    zorvikSettingWrite(key, value) {
      const store = storage();
      try {
        if (store) store.setItem(storagePrefix + key, value);
      } catch (e) {
        console.warn('settings are not kept: ' + e);
      }
    },
  };

  // --- input ------------------------------------------------------------------------------

  const codes = {};
  function code(control) {
    if (!(control in codes)) codes[control] = zv.ccall('zv_key_code', 'number', ['string'], [control]);
    return codes[control];
  }
  function key(control, down) {
    if (running) zv._zv_key(code(control), down ? 1 : 0);
  }

  window.addEventListener('keydown', (e) => {
    const control = kKeys[e.key];
    if (!control || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    if (dialogOpen) {
      if (e.key === 'Enter' || e.key === ' ') closeDialog();
      return;
    }
    if (!e.repeat) key(control, true);
  });
  window.addEventListener('keyup', (e) => {
    const control = kKeys[e.key];
    if (!control) return;
    e.preventDefault();
    key(control, false);
  });

  // A page position as a frame pixel: the pixel under the pointer, whatever the scale.
  function framePoint(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * kWidth / r.width);
    const y = Math.floor((e.clientY - r.top) * kHeight / r.height);
    return [Math.min(kWidth - 1, Math.max(0, x)), Math.min(kHeight - 1, Math.max(0, y))];
  }
  // Stylus events wait in a queue and reach the machine at most one touch or lift a step, so
  // that the program sees every one at a key poll: the shortest tap is down at one poll, and a
  // touch right after a lift is not taken for the stylus staying down.
  const stylusQueue = [];
  function feedStylus() {
    while (stylusQueue.length > 0) {
      const [kind, x, y] = stylusQueue.shift();
      zv._zv_stylus(kind, x, y);
      if (kind !== 2) break;
    }
  }
  let pointerDown = null;
  canvas.addEventListener('pointerdown', (e) => {
    if (!e.isPrimary || e.button !== 0 || !running) return;
    e.preventDefault();
    canvas.focus();
    pointerDown = e.pointerId;
    try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* a synthetic pointer */ }
    stylusQueue.push([0, ...framePoint(e)]);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerId !== pointerDown || !running) return;
    stylusQueue.push([2, ...framePoint(e)]);
  });
  function pointerUp(e) {
    if (e.pointerId !== pointerDown) return;
    pointerDown = null;
    if (running) stylusQueue.push([1, ...framePoint(e)]);
  }
  canvas.addEventListener('pointerup', pointerUp);
  canvas.addEventListener('pointercancel', pointerUp);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // Focus loss slows the game as on the device.
  function focus(focused) {
    if (running && !virtualClock) zv._zv_focus(focused ? 1 : 0);
  }
  window.addEventListener('blur', () => focus(false));
  window.addEventListener('focus', () => focus(true));
  document.addEventListener('visibilitychange', () => focus(!document.hidden));

  // The first gamepad: its buttons and left stick as the controls, pressed and released as
  // they change.
  const padHeld = {};
  function pollGamepad() {
    if (!navigator.getGamepads) return;
    const pad = Array.from(navigator.getGamepads()).find((p) => p && p.connected);
    const want = {};
    if (pad) {
      for (const [index, control] of Object.entries(kPadButtons)) {
        const button = pad.buttons[index];
        if (button && button.pressed) want[control] = true;
      }
      const [ax = 0, ay = 0] = pad.axes;
      if (ax < -kStickThreshold) want.left = true;
      if (ax > kStickThreshold) want.right = true;
      if (ay < -kStickThreshold) want.up = true;
      if (ay > kStickThreshold) want.down = true;
    }
    for (const control of new Set([...Object.keys(want), ...Object.keys(padHeld)])) {
      if (!!want[control] === !!padHeld[control]) continue;
      if (want[control]) padHeld[control] = true; else delete padHeld[control];
      if (dialogOpen && want[control] && (control === 'start' || control === 'a')) {
        closeDialog();
        continue;
      }
      key(control, !!want[control]);
    }
  }

  // --- message boxes ----------------------------------------------------------------------

  function showNextMessage() {
    const box = messages.shift();
    $('message-caption').textContent = box.caption;
    $('message-text').textContent = box.text;
    $('message').hidden = false;
    dialogOpen = true;
    $('message-ok').focus();
  }
  function closeDialog() {
    $('message').hidden = true;
    dialogOpen = false;
    canvas.focus();
    if (messages.length > 0) {
      showNextMessage();
    } else if (!running && !stopped) {
      finished();
    }
    startOver();
  }
  $('message-ok').addEventListener('click', closeDialog);

  // The run is over: a fatal error (status 1) is shown in the page with the box the machine
  // showed last; a run that ended by itself says so.
  let lastBox = null;
  function finished() {
    if (stopped) return;
    const status = zv._zv_exit_status();
    if (status !== 0) {
      fatal(lastBox ? lastBox.caption : 'Zorvik',
            lastBox ? lastBox.text : 'The game stopped with status ' + status + '.');
    } else {
      stopped = true;
      $('error-caption').textContent = game.title;
      $('error-text').textContent = 'The game has ended. Reload the page to play again.';
      $('error').hidden = false;
    }
  }

  // After a step: boxes the program showed are shown now, and the step waits for them.
  function afterStep(step) {
    if (messages.length > 0) lastBox = messages[messages.length - 1];
    if (step === kStep.ended || (running && zv._zv_ended())) running = false;
    if (!running) {
      // A fatal error's box becomes the page's error; other boxes are shown first.
      if (zv._zv_exit_status() !== 0) {
        messages.length = 0;
        finished();
        return;
      }
    }
    if (messages.length > 0 && !dialogOpen) {
      showNextMessage();
      return;
    }
    if (!running && !dialogOpen) finished();
  }

  // --- the loop ---------------------------------------------------------------------------

  // Real time: the machine runs until its clock has caught up with the wall clock; a machine
  // that fell behind (a slow frame, a box, a hidden page) starts over rather than rushes.
  let wallOrigin = 0;
  let machineOrigin = 0;
  function startOver() {
    wallOrigin = performance.now();
    machineOrigin = running ? zv._zv_now() : 0;
  }

  function animationFrame() {
    if (stopped) return;
    requestAnimationFrame(animationFrame);
    pollGamepad();
    if (!running || dialogOpen || virtualClock) return;
    const began = performance.now();
    let presented = false;
    for (;;) {
      const now = performance.now();
      const due = wallOrigin + (zv._zv_now() - machineOrigin);
      if (now < due) break;
      if (now - due > 100) startOver();
      feedStylus();
      const step = zv._zv_run_frame();
      if (step === kStep.frame) presented = true;
      if (step === kStep.busy) startOver();
      afterStep(step);
      if (!running || dialogOpen) break;
      // Never hold the page for long: whatever is left waits for the next animation frame.
      if (performance.now() - began > 30) {
        startOver();
        break;
      }
    }
    if (presented || !running) draw();
  }

  // --- test hooks -------------------------------------------------------------------------

  // What the browser tests drive and read; with ?clock=virtual the page steps only here.
  let readyResolve;
  const ready = new Promise((resolve) => { readyResolve = resolve; });
  window.zorvikPlayer = {
    ready,
    console: consoleLines,
    frames: () => zv._zv_frames(),
    now: () => zv._zv_now(),
    running: () => running,
    status: () => zv._zv_exit_status(),
    // Steps until the program has presented n frames (or ended), as `zorvik run --frames n`.
    runUntilFrame(n) {
      while (running && zv._zv_frames() < n) {
        const step = zv._zv_run_frame();
        messages.length = 0;  // headless: boxes are answered at once
        if (step === kStep.ended) running = false;
      }
      draw();
      return zv._zv_frames();
    },
    // The frame last shown as a PNG file, base64, written as `zorvik run --screenshot` does.
    framePng() {
      if (!zv.ccall('zv_write_png', 'number', ['string'], ['/frame.png'])) return null;
      const bytes = zv.FS.readFile('/frame.png');
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
  };

  // --- start ------------------------------------------------------------------------------

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function start() {
    document.title = game.title;
    if (typeof createZorvik !== 'function') throw new Error('the runtime (zorvik.js) is missing');
    const options = Object.assign({}, moduleOptions);
    if (game.wasm) options.wasmBinary = fromBase64(game.wasm);
    const [module, files] = await Promise.all([
      createZorvik(options),
      Promise.all(Object.entries(game.files).map(async ([name, data]) =>
        [name, data === null ? await fetchBytes('game/' + name.split('/').map(encodeURIComponent).join('/'))
                             : fromBase64(data)])),
    ]);
    zv = module;
    for (const [name, bytes] of files) {
      const path = '/game/' + name;
      const folder = path.slice(0, path.lastIndexOf('/'));
      zv.FS.mkdirTree(folder);
      zv.FS.writeFile(path, bytes);
    }
    const script = params.get('script');
    if (script !== null) {
      const text = await (await fetch(script)).text();
      if (!zv.ccall('zv_set_script', 'number', ['string'], [text])) {
        throw new Error(script + ': not an input script');
      }
    }
    $('loading').hidden = true;
    // A played page starts the game's clock at a new value each visit (a different game each
    // time); a test page's virtual clock starts at 0, as a headless run does.
    running = zv.ccall('zv_start', 'number', ['string', 'number'],
                       ['/game/main.zvb', virtualClock ? 0 : 1]) !== 0;
    draw();
    afterStep(running ? kStep.frame : kStep.ended);
    canvas.focus();
    startOver();
    readyResolve();
    requestAnimationFrame(animationFrame);
  }

  start().catch((e) => fatal('The game could not be loaded', String(e && e.message || e)));
})();
