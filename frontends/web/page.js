// The page's side of the web edition, placed in kivo.js ahead of the
// program (emcc --pre-js). It keeps the program's folder in the browser's
// storage, draws the frames the program paints on the canvas, keeps a text
// copy of the screen for screen readers, turns keyboard events and pastes
// into keys, plays the beep, and offers upload and download of the folder's
// files.
//
// web_frontend.cpp calls KivoPage.requestFrame, beep, keyArrival and
// programEnded; the page calls the program's kivo_web_* functions.
var KivoPage = (function () {
  'use strict';

  const kFolder = '/kivotalk';
  const kWidth = 640, kHeight = 400, kRows = 25;
  const kToneHertz = 1000, kToneSeconds = 0.25, kFadeSeconds = 0.002, kVolume = 0.3;
  // Files written by the program reach the browser's storage this long after
  // it last waited for a key (saves are flushed at once, by their fsync).
  const kPersistDelayMs = 300;

  const element = (id) => document.getElementById(id);

  // ---- The program's folder, kept in IndexedDB ----

  Module.preRun = [].concat(Module.preRun || [], function mountFolder() {
    FS.mkdir(kFolder);
    FS.mount(IDBFS, {}, kFolder);
    addRunDependency('kivo-folder');
    FS.syncfs(true, function (error) {
      if (error) console.warn('Kivotalk: the stored folder could not be read:', error);
      FS.chdir(kFolder);
      removeRunDependency('kivo-folder');
      showFiles();
    });
  });

  let syncing = null, syncAgain = false, persistTimer = 0;

  // Copies the folder to IndexedDB; one copy runs at a time, and a request
  // during one runs another after it.
  function persist() {
    if (syncing) {
      syncAgain = true;
      return syncing;
    }
    syncing = new Promise(function (resolve) {
      FS.syncfs(false, function (error) {
        if (error) console.warn('Kivotalk: the folder could not be stored:', error);
        resolve();
      });
    }).then(function () {
      syncing = null;
      showFiles();
      if (syncAgain) {
        syncAgain = false;
        return persist();
      }
    });
    return syncing;
  }

  function persistSoon() {
    clearTimeout(persistTimer);
    persistTimer = setTimeout(persist, kPersistDelayMs);
  }

  // A file's name in the folder: the last part of the given name, in upper
  // case like the names the program gives its files.
  function folderName(name) {
    const base = String(name).split(/[\\/]/).pop().toUpperCase();
    return base === '.' || base === '..' ? '' : base;
  }

  function folderFiles() {
    let names = [];
    try {
      names = FS.readdir(kFolder);
    } catch (error) {
      return [];
    }
    return names.filter(function (name) {
      if (name === '.' || name === '..') return false;
      return FS.isFile(FS.stat(kFolder + '/' + name).mode);
    }).sort().map(function (name) {
      return { name: name, size: FS.stat(kFolder + '/' + name).size };
    });
  }

  function showFiles() {
    const list = element('file-list');
    if (!list) return;
    const files = folderFiles();
    const shown = JSON.stringify(files);
    if (list.dataset.shown === shown) return;
    list.dataset.shown = shown;
    list.replaceChildren();
    for (const file of files) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Download ' + file.name + ' (' + file.size + ' bytes)';
      button.addEventListener('click', function () { download(file.name); });
      const item = document.createElement('li');
      item.appendChild(button);
      list.appendChild(item);
    }
    element('no-files').hidden = files.length > 0;
  }

  function download(name) {
    const data = FS.readFile(kFolder + '/' + name);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  async function upload(files) {
    const names = [];
    for (const file of files) {
      const name = folderName(file.name);
      if (!name) continue;
      FS.writeFile(kFolder + '/' + name, new Uint8Array(await file.arrayBuffer()));
      names.push(name);
    }
    await persist();
    if (names.length) say('Put ' + names.join(', ') + ' into the folder.');
  }

  // ---- The screen ----

  let canvas = null, context = null, frameRequested = false, rows = [], windowRows = -1;

  function requestFrame() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(drawFrame);
  }

  function drawFrame() {
    frameRequested = false;
    const at = _kivo_web_paint_frame();
    if (!at || !context) return;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, at, kWidth * kHeight * 4);
    context.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0);
    showText(UTF8ToString(_kivo_web_screen_text()), _kivo_web_window_rows());
    if (!page.firstFrameMs) page.firstFrameMs = performance.now();
  }

  // The text copy: one element per row, only changed rows rewritten, and the
  // rows of the text window (the conversation) inside the polite live region.
  function showText(text, textWindow) {
    const lines = text.split('\n');
    for (let row = 0; row < kRows; ++row) {
      const line = lines[row] || '';
      if (rows[row].textContent !== line) rows[row].textContent = line;
    }
    if (textWindow === windowRows) return;
    windowRows = textWindow;
    const top = Math.floor(textWindow / 100), bottom = textWindow % 100;
    for (let row = 1; row <= kRows; ++row) {
      const group = row < top ? 'rows-above' : row <= bottom ? 'rows-window' : 'rows-below';
      element(group).appendChild(rows[row - 1]);
    }
  }

  // The largest whole scale of the 640x400 screen, in device pixels, that
  // fits beside the controls; pixels stay sharp at any device pixel ratio.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth - 16;
    const height = window.innerHeight - element('files').offsetHeight - 32;
    const scale = Math.max(1, Math.floor(Math.min(width * ratio / kWidth, height * ratio / kHeight)));
    canvas.style.width = (kWidth * scale / ratio) + 'px';
    canvas.style.height = (kHeight * scale / ratio) + 'px';
  }

  // ---- Keys ----

  const kControlKeys = { Enter: 13, Backspace: 8, Tab: 9, Escape: 27 };
  const kExtendedKeys = {
    ArrowUp: 'H', ArrowDown: 'P', ArrowLeft: 'K', ArrowRight: 'M', Insert: 'R', Delete: 'S',
    Home: 'G', End: 'O', PageUp: 'I', PageDown: 'Q',
  };
  const kF1 = ';'.charCodeAt(0);   // F1 to F10 follow it

  let keyWaiter = null;

  // Resolves once a key may have arrived: at once while a paste is still
  // being fed, else at the next key or paste.
  function keyArrival() {
    persistSoon();
    if (_kivo_web_paste_pending()) return Promise.resolve();
    return new Promise(function (resolve) { keyWaiter = resolve; });
  }

  function keysAdded() {
    const waiter = keyWaiter;
    keyWaiter = null;
    if (waiter) waiter();
  }

  // Pasted text goes to the program whole, line ends as Enter.
  function paste(text) {
    const size = lengthBytesUTF8(text) + 1;
    const at = _malloc(size);
    stringToUTF8(text, at, size);
    _kivo_web_paste(at);
    _free(at);
    keysAdded();
  }

  // The word map's DOT text (word_map.js, loaded when the map is opened).
  function wordMapDot(around, depth, top) {
    const size = lengthBytesUTF8(around) + 1, at = _malloc(size);
    stringToUTF8(around, at, size);
    const dot = UTF8ToString(_kivo_web_word_map(at, depth, top));
    _free(at);
    return dot;
  }

  // Returns true when the key was the program's.
  function pressKey(event) {
    const key = event.key;
    if (key in kControlKeys) {
      if (key === 'Tab' && event.shiftKey) return false;   // Shift+Tab leaves the screen for the controls
      _kivo_web_press_key(kControlKeys[key], 0);
    } else if (key in kExtendedKeys) {
      _kivo_web_press_key(kExtendedKeys[key].charCodeAt(0), 1);
    } else if (/^F([1-9]|10)$/.test(key)) {
      _kivo_web_press_key(kF1 + Number(key.slice(1)) - 1, 1);
    } else if ([...key].length === 1 && !event.ctrlKey && !event.metaKey &&
               !(event.altKey && !event.getModifierState('AltGraph'))) {
      _kivo_web_type_character(key.codePointAt(0));
    } else {
      return false;
    }
    keysAdded();
    return true;
  }

  function onKeyDown(event) {
    startAudio();
    // The file controls keep their own keys.
    if (event.target.closest && event.target.closest('#files')) return;
    if (event.isComposing) return;
    if (pressKey(event)) event.preventDefault();
  }

  function onPaste(event) {
    if (event.target.closest && event.target.closest('#files')) return;
    const text = event.clipboardData ? event.clipboardData.getData('text') : '';
    if (!text) return;
    event.preventDefault();
    paste(text);
  }

  // ---- The beep ----

  let audio = null, toneEnd = 0;

  // Browsers let a page play sound only after a user gesture.
  function startAudio() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!audio && AudioContext) audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }

  // A 1000 Hz tone of 250 ms with short fades against clicks; beeps queue
  // one after another, and a flood plays two at most.
  function beep() {
    page.beeps += 1;
    if (!audio || audio.state !== 'running') return;
    const now = audio.currentTime;
    if (toneEnd - now > kToneSeconds) return;
    const start = Math.max(now, toneEnd), end = start + kToneSeconds;
    const tone = audio.createOscillator();
    tone.frequency.value = kToneHertz;
    const volume = audio.createGain();
    volume.gain.setValueAtTime(0, start);
    volume.gain.linearRampToValueAtTime(kVolume, start + kFadeSeconds);
    volume.gain.setValueAtTime(kVolume, end - kFadeSeconds);
    volume.gain.linearRampToValueAtTime(0, end);
    tone.connect(volume).connect(audio.destination);
    tone.start(start);
    tone.stop(end);
    toneEnd = end;
  }

  // ---- The page ----

  function say(message) {
    element('status').textContent = message;
  }

  function programEnded(status, errorText) {
    persist();
    say('Kivotalk has ended' + (errorText ? ': ' + errorText : '') + '. Reload the page to start it again.');
    page.ended = true;
    page.exitStatus = status;
  }

  function start() {
    canvas = element('screen');
    context = canvas.getContext('2d', { alpha: false });
    const groups = element('rows-above');
    for (let row = 0; row < kRows; ++row) {
      rows.push(document.createElement('div'));
      groups.appendChild(rows[row]);
    }
    fitCanvas();
    window.addEventListener('resize', fitCanvas);
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('paste', onPaste);
    document.addEventListener('pointerdown', startAudio);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') persist();
    });
    element('upload').addEventListener('change', function (event) {
      // Then back to the screen, where the file is wanted by #LOAD or #TEXT.
      upload(event.target.files).finally(function () {
        event.target.value = '';
        canvas.focus();
      });
    });
    element('map-button').addEventListener('click', function () {
      import('./word_map.js').then(function (map) { return map.openWordMap(page); });
    });
    say('Loading Kivotalk...');
  }

  Module.onRuntimeInitialized = function () { say(''); };
  Module.onAbort = function (what) { say('Kivotalk stopped: ' + what + '. Reload the page to start it again.'); };

  const page = {
    requestFrame: requestFrame,
    beep: beep,
    keyArrival: keyArrival,
    programEnded: programEnded,
    persist: persist,
    wordMapDot: wordMapDot,
    // Figures for the page's tests: beeps asked for, when the first frame
    // was drawn, and how the program ended.
    beeps: 0,
    firstFrameMs: 0,
    ended: false,
    exitStatus: null,
  };
  start();
  return page;
})();
