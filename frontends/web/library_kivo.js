// rename in the web edition: a save's final rename stores the saved file in
// the browser's folder (folder.js) before it renames it in memory, and
// waits until it is stored, so that a save reports success only once its
// file is kept; a store that fails (full or refused) makes it EIO, and the
// save reports a device error.
//
// The wait goes through Asyncify, which calls this function a second time
// when the program resumes: all the work is inside handleSleep's callback.
// Called while the program already sleeps (from the page, as when it keeps
// unsaved words as the tab closes), it cannot wait: the file is renamed at
// once and its store started without waiting for the folder's lock.
mergeInto(LibraryManager.library, {
  __syscall_rename__sig: 'iii',
  __syscall_rename: function (oldPath, newPath) {
    var from = SYSCALLS.getStr(oldPath), to = SYSCALLS.getStr(newPath);
    function renameInMemory() {
      try {
        FS.rename(from, to);
      } catch (error) {
        if (!(error instanceof FS.ErrnoError)) throw error;
        return -error.errno;
      }
      return 0;
    }
    function startStore(atOnce) {
      try {
        return KivoFolder.storeRename(from, to, atOnce);
      } catch (error) {
        if (!(error instanceof FS.ErrnoError)) throw error;
        return null;   // the rename in memory reports it
      }
    }
    if (Asyncify.state === Asyncify.State.Normal && Asyncify.currData) {
      var stored = startStore(true);
      var result = renameInMemory();
      if (stored) {
        stored.then(function () { if (result === 0) KivoFolder.renamed(from, to); },
                    function (error) { console.warn('Kivotalk: a file could not be stored:', error); });
      }
      return result;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      var stored = startStore(false);
      if (!stored) {
        wakeUp(renameInMemory());
        return;
      }
      stored.then(function () {
        var result = renameInMemory();
        if (result === 0) KivoFolder.renamed(from, to);
        wakeUp(result);
      }, function (error) {
        console.warn('Kivotalk: a file could not be stored:', error);
        wakeUp(-{{{ cDefine('EIO') }}});
      });
    });
  },
});
