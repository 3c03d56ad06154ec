#!/usr/bin/python3
"""A small FUSE file system in memory for the tests of the file layer.

It has what many FUSE and network file systems lack nothing more of: no
hard links (link fails with ENOSYS), no unnamed files, and a rename
without flags. Two files fail their reads, as a failing disk does:
"bad.txt" (1 MiB, every read from 512 KiB on fails with EIO) and
"bad-small.txt" (100 KB, every read fails).

    nolinkfs.py MOUNTPOINT      # stays in the foreground until unmounted
"""
import errno
import stat
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy
except ImportError:
    from fuse import FUSE, FuseOSError, Operations

BAD = {"/bad.txt": (1 << 20, 512 * 1024), "/bad-small.txt": (100000, 0)}


class NoLinkFs(Operations):
    def __init__(self):
        now = time.time()
        self.files = {}
        self.times = {}
        self.folders = {"/": now}
        for name in BAD:
            self.files[name] = bytearray(b"a" * BAD[name][0])
            self.times[name] = now

    def getattr(self, path, fh=None):
        if path in self.folders:
            t = self.folders[path]
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_size=0,
                        st_ctime=t, st_mtime=t, st_atime=t)
        if path not in self.files:
            raise FuseOSError(errno.ENOENT)
        t = self.times[path]
        return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(self.files[path]),
                    st_ctime=t, st_mtime=t, st_atime=t)

    def readdir(self, path, fh):
        prefix = path.rstrip("/") + "/"
        names = [p[len(prefix):] for p in list(self.files) + list(self.folders)
                 if p != path and p.startswith(prefix) and "/" not in p[len(prefix):]]
        return [".", ".."] + names

    def _touch(self, path):
        self.times[path] = time.time()

    def create(self, path, mode, fi=None):
        if path in self.files:
            raise FuseOSError(errno.EEXIST)
        self.files[path] = bytearray()
        self._touch(path)
        return 0

    def open(self, path, flags):
        if path not in self.files:
            raise FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        if path in BAD and offset + size > BAD[path][1]:
            raise FuseOSError(errno.EIO)
        return bytes(self.files[path][offset:offset + size])

    def write(self, path, data, offset, fh):
        content = self.files[path]
        if len(content) < offset:
            content.extend(b"\0" * (offset - len(content)))
        content[offset:offset + len(data)] = data
        self._touch(path)
        return len(data)

    def truncate(self, path, length, fh=None):
        content = self.files[path]
        del content[length:]
        content.extend(b"\0" * (length - len(content)))
        self._touch(path)

    def unlink(self, path):
        if path not in self.files:
            raise FuseOSError(errno.ENOENT)
        del self.files[path]
        del self.times[path]

    def rename(self, old, new):
        if old not in self.files:
            raise FuseOSError(errno.ENOENT)
        self.files[new] = self.files.pop(old)
        self.times[new] = self.times.pop(old)

    def link(self, target, source):
        raise FuseOSError(errno.ENOSYS)

    def mkdir(self, path, mode):
        self.folders[path] = time.time()

    def rmdir(self, path):
        self.folders.pop(path, None)

    def chmod(self, path, mode):
        return 0

    def chown(self, path, uid, gid):
        return 0

    def utimens(self, path, times=None):
        return 0

    def fsync(self, path, datasync, fh):
        return 0

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        return 0

    def statfs(self, path):
        return dict(f_bsize=4096, f_frsize=4096, f_blocks=1 << 16, f_bfree=1 << 15,
                    f_bavail=1 << 15, f_files=1 << 16, f_ffree=1 << 15, f_namemax=255)


if __name__ == "__main__":
    FUSE(NoLinkFs(), sys.argv[1], foreground=True, nothreads=True)
