// The page's side of the web edition, placed in kivo.js ahead of the
// program (emcc --pre-js, after folder.js). It mounts the program's folder
// (folder.js keeps it in the browser's storage), draws the frames the program paints on the canvas, keeps a text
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

  // ---- The program's folder (folder.js keeps it in IndexedDB) ----

  Module.preRun = [].concat(Module.preRun || [], function mountFolder() {
    // Recovery files go to $XDG_STATE_HOME/kivotalk: the stored folder.
    ENV.XDG_STATE_HOME = '/';
    addRunDependency('kivo-folder');
    KivoFolder.mount().then(function (problem) {
      if (problem) say('This browser keeps no files for the page (' + problem + '): saved files last until the tab closes.');
      removeRunDependency('kivo-folder');
      showFiles();
      offerRecovery();
    });
  });

  // Brings memory and the stored folder in step, when the program is not
  // in the middle of something (it waits for a key, or has ended); else
  // the next key wait does it.
  function inStepWhenIdle() {
    if (!keyWaiter && !page.ended) return Promise.resolve();
    return KivoFolder.inStep().catch(function () {}).then(showFiles);
  }
  KivoFolder.onChange(function (here) {
    if (here) showFiles();
    else inStepWhenIdle();
  });

  // A file's name in the folder: the last part of the given name, in upper
  // case like the names the program gives its files.
  function folderName(name) {
    const base = String(name).split(/[\\/]/).pop().toUpperCase();
    return base === '.' || base === '..' || KivoFolder.isTemporary(base) ? '' : base;
  }

  const isRecoveryFile = (name) => /^RECOVERED-\d{8}-\d{6}(-\d+)?\.KV$/.test(name);

  // The files in the folder as the program sees them, temporaries left out.
  function folderFiles() {
    let names = [];
    try {
      names = FS.readdir(KivoFolder.path);
    } catch (error) {
      return [];
    }
    return names.filter(function (name) {
      if (name === '.' || name === '..' || KivoFolder.isTemporary(name)) return false;
      return FS.isFile(FS.stat(KivoFolder.path + '/' + name).mode);
    }).sort().map(function (name) {
      return { name: name, size: FS.stat(KivoFolder.path + '/' + name).size };
    });
  }

  function fileButton(text, action) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = text;
    button.addEventListener('click', action);
    return button;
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
      const item = document.createElement('li');
      const what = isRecoveryFile(file.name) ? ' (recovery file, ' : ' (';
      item.appendChild(fileButton('Download ' + file.name + what + file.size + ' bytes)',
                                  function () { download(file.name); }));
      item.appendChild(document.createTextNode(' '));
      const remove = fileButton('Delete', function () { deleteFile(file.name); });
      remove.setAttribute('aria-label', 'Delete ' + file.name);
      item.appendChild(remove);
      list.appendChild(item);
    }
    element('no-files').hidden = files.length > 0;
  }

  async function download(name) {
    // The stored copy is the newest, whichever tab wrote it.
    const record = await KivoFolder.read(name).catch(function () { return undefined; });
    const data = record ? record.contents : FS.readFile(KivoFolder.path + '/' + name);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    canvas.focus();   // back to the conversation
  }

  async function deleteFile(name) {
    if (!window.confirm('Delete ' + name + ' from the folder? This cannot be undone.')) return;
    try {
      await KivoFolder.remove(name);
      say('Deleted ' + name + '.');
    } catch (error) {
      say(name + ' could not be deleted: ' + error.message);
    }
    await inStepWhenIdle();
  }

  // Puts the chosen or dropped files into the stored folder, each asked
  // about first when it would replace a file of the same name.
  async function upload(files) {
    const put = [], problems = [];
    let stored = new Map();
    try {
      stored = await KivoFolder.listing();
    } catch (error) {
      // no store: the files go into memory only
    }
    for (const file of files) {
      const name = folderName(file.name);
      if (!name) {
        problems.push(file.name + ': not a name the program can use');
        continue;
      }
      const exists = stored.has(name) || folderFiles().some(function (f) { return f.name === name; });
      if (exists && !window.confirm('Replace ' + name + ' in the folder with the file you chose?')) continue;
      try {
        const contents = new Uint8Array(await file.arrayBuffer());
        if (KivoFolder.stored()) await KivoFolder.write(name, contents);
        else FS.writeFile(KivoFolder.path + '/' + name, contents);
        put.push(name);
      } catch (error) {
        problems.push(name + ': ' + (error && error.message || error));
      }
    }
    await inStepWhenIdle();
    showFiles();
    const message = [];
    if (put.length) message.push('Put ' + put.join(', ') + ' into the folder.');
    if (problems.length) message.push('Not put into the folder: ' + problems.join('; ') + '.');
    if (message.length) say(message.join(' '));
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

  let keysSinceWait = 0;

  // Resolves once a key may have arrived: at once while a paste is still
  // being fed, else at the next key or paste. Files the program wrote are
  // stored first; files other tabs changed meanwhile are brought in before
  // the key reaches the program.
  async function keyArrival() {
    if (!page.started) {
      page.started = true;   // the speed is measured: the setting can apply
      _kivo_web_set_fast_loading(fastLoading() ? 1 : 0);
    }
    keysSinceWait = 0;
    await KivoFolder.inStep().catch(function () {});
    showFiles();
    if (!keysSinceWait && !_kivo_web_paste_pending()) {
      await new Promise(function (resolve) { keyWaiter = resolve; });
    }
    await KivoFolder.inStep().catch(function () {});
  }

  function keysAdded() {
    keysSinceWait += 1;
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

  // ---- Unsaved words ----

  // Whether the program holds words that no file keeps; asked only while
  // it waits for a key (else it is in the middle of something).
  function hasUnsavedWords() {
    return !!keyWaiter && !page.ended && _kivo_web_has_unsaved_words() === 1;
  }

  // The page is being hidden or closed: unsaved words go to a recovery
  // file in the stored folder, as when the program ends.
  function keepUnsavedWords() {
    if (hasUnsavedWords() && _kivo_web_keep_unsaved_words() === 1) page.recoveryFiles += 1;
    inStepWhenIdle();
  }

  // The newest recovery file that holds anything ('' when none).
  function newestRecoveryFile() {
    const order = (name) => {
      const parts = name.match(/^RECOVERED-(\d{8}-\d{6})(?:-(\d+))?\.KV$/);
      return [parts[1], Number(parts[2] || 1)];
    };
    const found = folderFiles().filter((file) => isRecoveryFile(file.name) && file.size > 0).map((file) => file.name);
    found.sort(function (a, b) {
      const x = order(a), y = order(b);
      return x[0] < y[0] ? -1 : x[0] > y[0] ? 1 : x[1] - y[1];
    });
    return found.length ? found[found.length - 1] : '';
  }

  // A visit that finds a recovery file names it, with a button that loads
  // it (#LOAD typed for the user, after the key the version page waits for).
  function offerRecovery() {
    const name = newestRecoveryFile();
    const offer = element('recovery');
    if (!name || !offer) return;
    element('recovery-name').textContent = name;
    offer.hidden = false;
    element('recovery-load').addEventListener('click', function () {
      offer.hidden = true;
      const atVersionPage = rows.some(function (row) { return row.textContent.includes('Press any key'); });
      paste((atVersionPage ? ' ' : '') + '#LOAD\r' + name + '\r');
      canvas.focus();
    }, { once: true });
  }

  // ---- Settings ----

  const kFastLoadingKey = 'kivotalk.fastLoading';

  function fastLoading() {
    try {
      return localStorage.getItem(kFastLoadingKey) === 'yes';
    } catch (error) {
      return false;
    }
  }

  function setFastLoading(on) {
    try {
      localStorage.setItem(kFastLoadingKey, on ? 'yes' : 'no');
    } catch (error) {
      // not remembered; this visit still uses it
    }
    if (page.started && !page.ended) _kivo_web_set_fast_loading(on ? 1 : 0);
  }

  // ---- The page ----

  function say(message) {
    element('status').textContent = message;
  }

  function programEnded(status, errorText) {
    KivoFolder.inStep().catch(function () {}).then(showFiles);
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
      if (document.visibilityState === 'hidden') keepUnsavedWords();
    });
    window.addEventListener('pagehide', keepUnsavedWords);
    // A page's storage work is cut short once it unloads: the words are
    // kept already when the browser asks, not only as the page goes.
    window.addEventListener('beforeunload', function (event) {
      if (!hasUnsavedWords()) return;
      event.preventDefault();
      event.returnValue = '';   // the browser asks before the tab closes
      keepUnsavedWords();
    });
    const fast = element('fast-loading');
    fast.checked = fastLoading();
    fast.addEventListener('change', function () { setFastLoading(fast.checked); });
    element('upload').addEventListener('change', function (event) {
      // Then back to the screen, where the file is wanted by #LOAD or #TEXT.
      upload(event.target.files).finally(function () {
        event.target.value = '';
        canvas.focus();
      });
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
    // Figures for the page's tests: beeps asked for, when the first frame
    // was drawn, and how the program ended.
    beeps: 0,
    firstFrameMs: 0,
    started: false,
    ended: false,
    recoveryFiles: 0,   // written as the page was hidden or closed
    exitStatus: null,
  };
  start();
  return page;
})();
