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
    if (here) {
      showFiles();
      askToKeepFiles();
    }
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
    keys.focus();   // back to the conversation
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

  let canvas = null, context = null, keys = null, frameRequested = false, rows = [], windowRows = -1;
  // The program's 640x400 frame; the screen shows it scaled (fitCanvas).
  let frame = null, frameContext = null;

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
    frameContext.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0);
    showFrame();
    showText(UTF8ToString(_kivo_web_screen_text()), _kivo_web_window_rows());
    if (!page.firstFrameMs) page.firstFrameMs = performance.now();
  }

  // Each pixel of the frame as a square of whole device pixels.
  function showFrame() {
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }

  // The text copy: one element per row, only changed rows rewritten. The
  // live region (announce) tells each new line once.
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

  // The screen as large as it fits: beside the controls when that keeps it
  // at two thirds or more of what the whole window allows, else alone in
  // the window (the controls below, reached by scrolling). It is shown at
  // the largest whole multiple of device pixels that fits, unless that
  // would leave more than a third unused (a phone, a small window); then
  // at the size that fits, as a whole-multiple image the browser scales
  // down smoothly, which stays sharp.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth - 16;
    const windowHeight = window.innerHeight - 16;
    const fit = (height) => Math.max(0.1, Math.min(width * ratio / kWidth, height * ratio / kHeight));
    let most = fit(windowHeight - element('files').offsetHeight - 24);
    if (most < fit(windowHeight) * 2 / 3) most = fit(windowHeight);
    const whole = Math.floor(most);
    const sharp = whole >= 1 && whole * 3 >= most * 2;
    const shown = sharp ? whole : most, drawn = sharp ? whole : Math.max(1, Math.ceil(most));
    if (canvas.width !== kWidth * drawn) {
      canvas.width = kWidth * drawn;
      canvas.height = kHeight * drawn;
      showFrame();
    }
    canvas.classList.toggle('scaled-down', !sharp);
    canvas.style.width = (kWidth * shown / ratio) + 'px';
    canvas.style.height = (kHeight * shown / ratio) + 'px';
  }

  // The on-screen keyboard takes the bottom of the window: the screen's
  // lower rows, where the prompt is, stay above it.
  function keepPromptInView() {
    const view = window.visualViewport;
    if (!view || document.activeElement !== keys) return;
    const below = canvas.getBoundingClientRect().bottom - (view.offsetTop + view.height);
    if (below > 0) window.scrollBy(0, below);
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
    // The file controls keep their own keys, and the ended program takes none.
    if (page.ended || (event.target.closest && event.target.closest('#files, #ended, #recovery'))) return;
    if (event.isComposing) return;
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();   // full screen and back, as in the window
      if (document.fullscreenElement) document.exitFullscreen();
      else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(function () {});
      return;
    }
    if (event.key === 'Tab' && event.shiftKey) {
      event.preventDefault();   // from the screen straight to the file controls
      element('upload').focus();
      return;
    }
    if (pressKey(event)) {
      event.preventDefault();
      page.waitingForKey = false;
    }
  }

  function onPaste(event) {
    if (event.target.closest && event.target.closest('#files')) return;
    const text = event.clipboardData ? event.clipboardData.getData('text') : '';
    if (!text) return;
    event.preventDefault();
    paste(text);
  }

  // Text that comes without a key press carrying it (an input method's
  // composition, an on-screen keyboard, dictation, inserted text) reaches
  // the editable element over the screen; it becomes typed keys, once each:
  // keys the keydown handler took never get here (it prevents their input).
  function typeText(text) {
    for (const character of text.replace(/\r\n?/g, '\n')) {
      if (character === '\n') _kivo_web_press_key(13, 0);
      else _kivo_web_type_character(character.codePointAt(0));
    }
    keysAdded();
  }

  function onBeforeInput(event) {
    if (page.ended) {
      event.preventDefault();
      return;
    }
    switch (event.inputType) {
      case 'insertText':
      case 'insertReplacementText':
        event.preventDefault();
        typeText(event.data || (event.dataTransfer ? event.dataTransfer.getData('text/plain') : ''));
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        event.preventDefault();
        _kivo_web_press_key(13, 0);
        keysAdded();
        break;
      case 'deleteContentBackward':
        event.preventDefault();
        _kivo_web_press_key(8, 0);
        keysAdded();
        break;
      case 'insertCompositionText':
        break;   // the whole composition comes at its end
      default:
        if (event.cancelable) event.preventDefault();
    }
  }

  function onCompositionEnd(event) {
    if (!page.ended && event.data) typeText(event.data);
    keys.value = '';
  }

  // A tap or a click on the screen where the program waits for any key
  // (a page, a page break, an error) is that key.
  function onScreenClick() {
    startAudio();
    if (!waitsForAnyKey() || page.ended) return;
    page.waitingForKey = false;
    _kivo_web_type_character(32);
    keysAdded();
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
      // At the version page the first key only ends the page.
      paste((waitsForAnyKey() ? ' ' : '') + '#LOAD\r' + name + '\r');
      keys.focus();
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

  // The program has ended: the last screen stays, keys are ignored, and
  // "Start again" runs it afresh without reloading the page.
  function programEnded(status, errorText) {
    KivoFolder.inStep().catch(function () {}).then(showFiles);
    page.ended = true;
    page.waitingForKey = false;
    page.exitStatus = status;
    element('ended-text').textContent = 'Kivotalk has ended' + (errorText ? ': ' + errorText : '') + '.';
    element('ended').hidden = false;
  }

  function startAgain() {
    element('ended').hidden = true;
    element('announce').replaceChildren();
    page.ended = false;
    page.started = false;
    keys.focus();
    _kivo_web_start_again();
  }

  // What happens in the conversation (web_frontend.cpp): each typed line,
  // reply and notice is announced once by a polite log (the screen's text
  // copy is no live region: a scrolling window rewrites most of its rows at
  // every line), and a tap knows when the program waits for any key. The
  // log keeps the last kAnnouncementsKept lines.
  const kAnnouncementsKept = 100;

  function announce(text) {
    const region = element('announce');
    const line = document.createElement('p');
    line.textContent = text;
    region.appendChild(line);
    while (region.childElementCount > kAnnouncementsKept) region.firstElementChild.remove();
  }

  function conversationEvent(kind, text) {
    // The latest event of each kind stands in the browser's performance
    // timeline ("kivo:prompt", "kivo:notice" ...), where profiling tools and
    // the page's tests see, for one, how long an import took.
    performance.clearMarks('kivo:' + kind);
    performance.mark('kivo:' + kind);
    page.waitingForKey = kind === 'key';
    if (kind === 'line') announce('USER: ' + text);
    else if (kind === 'reply') announce('KIVO: ' + text);
    else if (kind === 'notice') announce(text);
  }

  // Whether the program waits for any key: its events say so.
  function waitsForAnyKey() {
    return page.waitingForKey;
  }

  function start() {
    canvas = element('screen');
    context = canvas.getContext('2d', { alpha: false });
    frame = document.createElement('canvas');
    frame.width = kWidth;
    frame.height = kHeight;
    frameContext = frame.getContext('2d', { alpha: false });
    keys = element('keys');
    keys.addEventListener('beforeinput', onBeforeInput);
    keys.addEventListener('compositionend', onCompositionEnd);
    keys.addEventListener('input', function () { if (!page.composing) keys.value = ''; });
    keys.addEventListener('compositionstart', function () { page.composing = true; });
    keys.addEventListener('compositionend', function () { page.composing = false; });
    keys.addEventListener('click', onScreenClick);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', keepPromptInView);
    element('start-again').addEventListener('click', startAgain);
    document.addEventListener('dragover', function (event) {
      if (event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files')) event.preventDefault();
    });
    document.addEventListener('drop', function (event) {
      if (!event.dataTransfer || !event.dataTransfer.files.length) return;
      event.preventDefault();
      upload(event.dataTransfer.files).finally(function () { keys.focus(); });
    });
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
        keys.focus();
      });
    });
    // Kept for use without the network (served pages only).
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('service-worker.js').catch(function (error) {
        console.warn('Kivotalk: the page cannot be kept for use without the network:', error);
      });
    }
    element('map-button').addEventListener('click', function () {
      import('./word_map.js').then(function (map) { return map.openWordMap(page); });
    });
    say('Loading Kivotalk...');
  }

  // At the first file stored, the browser is asked to keep the folder
  // even when space runs low; the page says what it answered.
  let persistAsked = false;
  function askToKeepFiles() {
    if (persistAsked || !navigator.storage || !navigator.storage.persist) return;
    persistAsked = true;
    navigator.storage.persist().then(function (granted) {
      page.storageKept = granted;
      element('storage-note').textContent = granted
        ? 'This browser keeps these files until you delete them.'
        : 'This browser may remove these files when it runs short of space: download the ones you want to keep.';
    });
  }

  Module.onRuntimeInitialized = function () { say(''); };
  Module.onAbort = function (what) { say('Kivotalk stopped: ' + what + '. Reload the page to start it again.'); };

  const page = {
    requestFrame: requestFrame,
    beep: beep,
    keyArrival: keyArrival,
    programEnded: programEnded,
    conversationEvent: conversationEvent,
    wordMapDot: wordMapDot,
    // Figures for the page's tests: beeps asked for, when the first frame
    // was drawn, and how the program ended.
    beeps: 0,
    firstFrameMs: 0,
    started: false,
    ended: false,
    waitingForKey: false,
    storageKept: null,   // the browser's answer to keeping the files
    composing: false,
    recoveryFiles: 0,   // written as the page was hidden or closed
    exitStatus: null,
  };
  start();
  return page;
})();
