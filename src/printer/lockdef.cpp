// Lock files of the definition files.  A writer keeps readers out with its
// ".LCKw" file; readers leave one shared ".LCKr" file for writers to
// respect.  The existence of the file is the lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "printer/ztport.h"
#include "runtime/wsys.h"
#include "runtime/ztpath.h"

namespace {
constexpr int kLooks = 3;

// Removes what stands at the reader lock's name when no reader put it
// there: a symbolic link, a file that has other names as well, a FIFO or a
// device (a directory stays, and fails the lock).
void remove_planted(const char* name) {
    struct stat st;
    if (wlstat(name, &st) != 0 || S_ISDIR(st.st_mode)) return;
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) ::unlink(name);
}
}  // namespace

ZtioResult DefLockName(const char* path, int mode, char* out) {
    out[0] = '\0';
    if (!path) return PORT_ERR_LOCKFILE;
    const char* dir = getztpath(ZT_PATH_PORT);
    if (!dir) dir = "";
    const char* slash = std::strrchr(path, '/');
    const char* tail = slash ? slash : path;
    const char* suffix = mode == 0 ? ".LCKr" : ".LCKw";
    std::size_t dlen = std::strlen(dir);
    // A directory and a bare file name are joined with a slash.
    bool sep = dlen > 0 && dir[dlen - 1] != '/' && tail[0] != '/';
    std::size_t total = dlen + (sep ? 1 : 0) + std::strlen(tail) + std::strlen(suffix);
    if (total > ZTIO_PATH_MAX) return PORT_ERR_LOCKFILE;
    char* o = out;
    std::memcpy(o, dir, dlen);
    o += dlen;
    if (sep) *o++ = '/';
    std::strcpy(o, tail);
    std::strcat(o, suffix);
    return ZT_OK;
}

ZtioResult LockDefFile(const char* path, int mode) {
    if (mode != 0) return ZT_ERR_UNSUPPORTED;  // only readers lock here
    char writer[ZTIO_PATH_MAX + 1];
    char reader[ZTIO_PATH_MAX + 1];
    if (DefLockName(path, 1, writer) || DefLockName(path, 0, reader)) return PORT_ERR_LOCKFILE;

    int look = 0;
    for (;;) {
        struct stat st;
        if (wlstat(writer, &st) != 0) break;  // no writer
        ::sleep(1);
        if (++look == kLooks) return PORT_ERR_LOCKED;
    }

    // The lock may sit in a directory that others can write: a link planted
    // at its name is neither followed nor truncated through, and the mode is
    // set on the file that was opened, not on whatever the name leads to.
    // Such a link (or anything else a reader does not make) is replaced by
    // the lock; one planted again in the meantime, or one that cannot be
    // removed, fails the lock below.
    remove_planted(reader);
    ZtioFile f;
    if (ZtioOpen_(reader, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, &f, 0) !=
        ZTIO_OK)
        return PORT_ERR_LOCKFILE;
    struct stat st;
    // (No links at all: another reader finished and removed the shared
    // file in the meantime.)
    bool ok = wfstat(f.descriptor, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink <= 1 &&
              wftruncate(f.descriptor, 0) == 0;
    // Another user's reader may own the file already; it stays as it is.
    if (ok) ::fchmod(f.descriptor, 0666);
    ZtioClose(&f);
    if (!ok) return PORT_ERR_LOCKFILE;
    return ZT_OK;
}

void UnlockDefFile(const char* path, int mode) {
    char name[ZTIO_PATH_MAX + 1];
    if (DefLockName(path, mode, name) == ZT_OK) ::unlink(name);
}
