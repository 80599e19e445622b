// The program's folder in the web edition, kept in the browser's IndexedDB
// file by file (emcc --pre-js, ahead of page.js).
//
// The program works on an in-memory folder; this file keeps it and the
// stored folder in step, one file at a time and never the whole folder at
// once, so that tabs and windows that share the store never undo each
// other's work:
// - a save's final rename stores that one file (library_kivo.js calls
//   storeRename, and the save reports a device error when the store refuses);
// - other files the program wrote or deleted (an appended log, a recovery
//   file pruned) are stored or deleted one by one at the next key wait;
// - before each key reaches the program, files another tab stored, changed
//   or deleted are brought in, so that a load or an existence test sees the
//   stored folder as it is;
// - every change is announced on a BroadcastChannel, so that other tabs
//   renew their file lists at once.
// Temporaries of a save stay in memory and are never stored or listed.
//
// The records keep the layout emscripten's IDBFS gave them (database named
// after the folder, store FILE_DATA, key = full path, {timestamp, mode,
// contents}), so folders stored by earlier versions of the page open as
// they were.
var KivoFolder = (function () {
  'use strict';

  const kPath = '/kivotalk';
  const kStoreName = 'FILE_DATA';
  const kVersion = 21;
  const kLockName = 'kivotalk-folder';
  const kChannelName = 'kivotalk-folder';

  let database = null;
  let channel = null;
  // name -> modification time (ms) of the copy that memory and the store
  // both hold.
  const synced = new Map();
  const listeners = [];

  // ---- Names ----

  // A save's temporary: NAME.tmpXXXXXX, or .kvtmpXXXXXX for a long name.
  function isTemporary(name) {
    return /\.tmp[A-Za-z0-9]{6}$/.test(name) || /^\.kvtmp[A-Za-z0-9]{6}$/.test(name);
  }

  // The name of a path inside the folder ('' for anything else).
  function nameIn(path) {
    const resolved = PATH_FS.resolve(path);
    if (!resolved.startsWith(kPath + '/')) return '';
    const name = resolved.slice(kPath.length + 1);
    return name.includes('/') ? '' : name;
  }

  // ---- The store ----

  function done(request) {
    return new Promise(function (resolve, reject) {
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
  }

  function finished(transaction) {
    return new Promise(function (resolve, reject) {
      transaction.oncomplete = function () { resolve(); };
      transaction.onerror = function () { reject(transaction.error); };
      transaction.onabort = function () { reject(transaction.error || new DOMException('aborted', 'AbortError')); };
    });
  }

  async function open() {
    const request = indexedDB.open(kPath, kVersion);
    request.onupgradeneeded = function () {
      const made = request.result;
      const store = made.objectStoreNames.contains(kStoreName)
        ? request.transaction.objectStore(kStoreName) : made.createObjectStore(kStoreName);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    database = await done(request);
    // A newer page asks to upgrade the store: let it.
    database.onversionchange = function () { database.close(); database = null; };
    if (typeof BroadcastChannel === 'function') {
      channel = new BroadcastChannel(kChannelName);
      channel.onmessage = function () { changed(false); };
    }
  }

  // Runs `work(store)` in one transaction and resolves once it is stored.
  function inStore(mode, work) {
    if (!database) return Promise.reject(new Error('the browser keeps no files for this page'));
    const transaction = database.transaction([kStoreName], mode);
    const result = work(transaction.objectStore(kStoreName));
    // Nothing more comes: committed now, not after the page's next turn
    // (which a closing page may not have).
    if (mode === 'readwrite' && transaction.commit) transaction.commit();
    return finished(transaction).then(function () { return result; });
  }

  // The stored files: name -> modification time (ms). The timestamp index
  // gives names and times without reading the files.
  function listing() {
    return inStore('readonly', function (store) {
      const found = new Map();
      store.index('timestamp').openKeyCursor().onsuccess = function (event) {
        const cursor = event.target.result;
        if (!cursor) return;
        const name = nameIn(String(cursor.primaryKey));
        if (name && !isTemporary(name)) found.set(name, new Date(cursor.key).getTime());
        cursor.continue();
      };
      return found;
    });
  }

  // The stored record of one file, or undefined.
  async function read(name) {
    let record;
    await inStore('readonly', function (store) {
      store.get(kPath + '/' + name).onsuccess = function (event) { record = event.target.result; };
    });
    return record && FS.isFile(record.mode) && record.contents ? record : undefined;
  }

  function write(name, contents, mode, time) {
    return inStore('readwrite', function (store) {
      store.put({ timestamp: new Date(time), mode: mode, contents: contents }, kPath + '/' + name);
    });
  }

  function remove(name) {
    return inStore('readwrite', function (store) { store.delete(kPath + '/' + name); });
  }

  // Runs `work` while no other tab replaces a file of the folder.
  function exclusively(work) {
    if (navigator.locks) return navigator.locks.request(kLockName, work);
    return work();
  }

  // ---- Memory and store in step ----

  function localPath(name) { return kPath + '/' + name; }

  // The regular files in memory, temporaries left out: name -> node.
  function localFiles() {
    const files = new Map();
    let names = [];
    try {
      names = FS.readdir(kPath);
    } catch (error) {
      return files;
    }
    for (const name of names) {
      if (name === '.' || name === '..' || isTemporary(name)) continue;
      const node = FS.lookupPath(localPath(name)).node;
      if (FS.isFile(node.mode)) files.set(name, node);
    }
    return files;
  }

  function isOpen(name) {
    const path = localPath(name);
    return FS.streams.some(function (stream) { return stream && stream.path === path; });
  }

  function stamp(name, time) {
    FS.utime(localPath(name), time, time);
    synced.set(name, FS.lookupPath(localPath(name)).node.timestamp);
  }

  // Stores the files the program wrote since they were last in step, and
  // deletes from the store those it deleted; one file at a time.
  async function flush() {
    const local = localFiles();
    let any = false;
    // (No destructuring in for-of: the build's JavaScript optimizer loses it.)
    for (const entry of local) {
      const name = entry[0], node = entry[1];
      if (synced.get(name) === node.timestamp || isOpen(name)) continue;
      const time = node.timestamp;
      await write(name, FS.readFile(localPath(name)), node.mode, time);
      synced.set(name, time);
      any = true;
    }
    for (const name of Array.from(synced.keys())) {
      if (local.has(name)) continue;
      await remove(name);
      synced.delete(name);
      any = true;
    }
    if (any) announce();
  }

  // Brings in the files another tab stored or changed, and drops those it
  // deleted; files open in the program are left as they are.
  async function refresh() {
    const stored = await listing();
    const local = localFiles();
    for (const entry of stored) {
      const name = entry[0], time = entry[1];
      if (local.has(name) && synced.get(name) === time) continue;
      if (isOpen(name)) continue;
      const record = await read(name);
      if (!record) continue;
      FS.writeFile(localPath(name), record.contents);
      FS.chmod(localPath(name), record.mode);
      stamp(name, time);
    }
    for (const name of Array.from(synced.keys())) {
      if (stored.has(name) || isOpen(name)) continue;
      try {
        FS.unlink(localPath(name));
      } catch (error) {
        // already gone
      }
      synced.delete(name);
    }
  }

  // Flushes, then refreshes; one at a time, in order.
  let queue = Promise.resolve();
  function inStep() {
    const next = queue.then(async function () {
      if (!database) return;
      await flush();
      await refresh();
    });
    queue = next.catch(function (error) { console.warn('Kivotalk: the folder could not be kept in step:', error); });
    return next;
  }

  // Before the program renames `from` to `to` (a save's final step):
  // stores `from`'s contents as `to` under the folder's lock; the rename in
  // memory follows once it is stored, so that a refused store leaves both
  // as they were. Null when the rename concerns no stored file. `atOnce`
  // (the page is being hidden or closed) starts the store's transaction
  // now, without waiting for the lock, as a closing page may not live to
  // be granted it.
  function storeRename(from, to, atOnce) {
    const fromName = nameIn(from), toName = nameIn(to);
    if (!database || !toName || isTemporary(toName)) return null;
    const node = FS.lookupPath(PATH_FS.resolve(from)).node;
    if (!FS.isFile(node.mode)) return null;
    const contents = FS.readFile(PATH_FS.resolve(from));
    const time = node.timestamp;
    function replace() {
      return inStore('readwrite', function (store) {
        store.put({ timestamp: new Date(time), mode: node.mode, contents: contents }, kPath + '/' + toName);
        if (fromName && synced.has(fromName)) store.delete(kPath + '/' + fromName);
      });
    }
    return atOnce ? replace() : exclusively(replace);
  }

  // After the rename in memory that storeRename stored.
  function renamed(from, to) {
    const fromName = nameIn(from), toName = nameIn(to);
    if (fromName) synced.delete(fromName);
    synced.set(toName, FS.lookupPath(localPath(toName)).node.timestamp);
    announce();
  }

  // ---- Changes ----

  function announce() {
    if (channel) channel.postMessage('changed');
    changed(true);
  }

  function changed(here) {
    for (const listener of listeners) listener(here);
  }

  // ---- Start ----

  // Makes the folder, reads the stored one into it, and makes it the
  // current directory. Resolves to '' or to why the files cannot be kept.
  async function mount() {
    FS.mkdir(kPath);
    FS.chdir(kPath);
    try {
      await open();
      await refresh();
      return '';
    } catch (error) {
      database = null;
      return String(error && error.message || error);
    }
  }

  return {
    path: kPath,
    mount: mount,
    inStep: inStep,
    storeRename: storeRename,
    renamed: renamed,
    isTemporary: isTemporary,
    listing: listing,
    read: read,
    write: function (name, contents) {
      return exclusively(function () { return write(name, contents, 33188 /* 0100644 */, Date.now()); })
        .then(announce);
    },
    remove: function (name) { return remove(name).then(announce); },
    onChange: function (listener) { listeners.push(listener); },
    stored: function () { return database !== null; },
  };
})();
