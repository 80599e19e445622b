// fsync in the web edition: copies the program's folder to IndexedDB and
// waits until it is stored, so that a save reports success only once its
// file is kept. This replaces emscripten's own fd_sync, which answers a
// failed copy (a full or refused IndexedDB) with success; here it is EIO,
// and the save reports a device error instead.
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    return Asyncify.handleSleep(function (wakeUp) {
      var mount = stream.node.mount;
      if (!mount.type.syncfs) {
        wakeUp(0);   // the in-memory file system is all there is
        return;
      }
      mount.type.syncfs(mount, false, function (error) {
        wakeUp(error ? {{{ cDefine('EIO') }}} : 0);
      });
    });
  },
});
