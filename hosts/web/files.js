// The web host's files, in place of the run-time's file system: the program opens the data
// files that the page gave in Module.files (lower-case name to bytes), by name in any case, as
// on DOS, and reads them; standard output and error go to the page as bytes.
mergeInto(LibraryManager.library, {
  $openFiles: [],  // descriptor - 3: { bytes, position }, or null once closed

  __syscall_open__deps: ['$openFiles'],
  __syscall_open: function (path, flags, varargs) {
    var bytes = (Module['files'] || {})[UTF8ToString(path).toLowerCase()];
    if (!bytes) return -44;             // ENOENT
    if (flags & 3) return -2;           // EACCES: the files are read-only
    openFiles.push({ bytes: bytes, position: 0 });
    return openFiles.length + 2;
  },

  fd_read__deps: ['$openFiles'],
  fd_read: function (fd, iov, iovcnt, pnum) {
    var file = openFiles[fd - 3];
    if (!file) return 8;                // EBADF
    var total = 0;
    for (var i = 0; i < iovcnt; i++) {
      var pointer = HEAP32[(iov + i * 8) >> 2], length = HEAP32[(iov + i * 8 + 4) >> 2];
      var part = file.bytes.subarray(file.position, file.position + length);
      HEAPU8.set(part, pointer);
      file.position += part.length;
      total += part.length;
      if (part.length < length) break;
    }
    HEAP32[pnum >> 2] = total;
    return 0;
  },

  fd_seek__deps: ['$openFiles'],
  fd_seek: function (fd, offsetLow, offsetHigh, whence, newOffset) {
    var file = openFiles[fd - 3];
    if (!file) return 70;               // ESPIPE
    var offset = offsetHigh * 0x100000000 + (offsetLow >>> 0);
    var base = whence == 0 ? 0 : whence == 1 ? file.position : file.bytes.length;
    if (base + offset < 0 || offsetHigh > 0) return 28;  // EINVAL
    file.position = base + offset;
    HEAP32[newOffset >> 2] = file.position;
    HEAP32[(newOffset + 4) >> 2] = 0;
    return 0;
  },

  fd_close__deps: ['$openFiles'],
  fd_close: function (fd) {
    if (!openFiles[fd - 3]) return 8;   // EBADF
    openFiles[fd - 3] = null;
    return 0;
  },

  fd_write: function (fd, iov, iovcnt, pnum) {
    var total = 0;
    for (var i = 0; i < iovcnt; i++) {
      var pointer = HEAP32[(iov + i * 8) >> 2], length = HEAP32[(iov + i * 8 + 4) >> 2];
      Module['page']['output'](fd, HEAPU8.slice(pointer, pointer + length));
      total += length;
    }
    HEAP32[pnum >> 2] = total;
    return 0;
  },
});
