#include "runtime/ztio.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "runtime/outfile.h"
#include "runtime/wsys.h"

const ZtioResult offio_err_tbl[24] = {
    // entry: the general code      I/O code (0x800002NN, NN the entry)
    ZT_ERR_FAIL,            // ZTIO_ERR_FAIL
    ZT_ERR_ACCESS,          // ZTIO_ERR_ACCESS
    ZT_ERR_BAD_HANDLE,      // ZTIO_ERR_BADF
    ZT_ERR_TRANSFER,        // ZTIO_ERR_TRANSFER
    ZT_ERR_NO_SPACE,        // ZTIO_ERR_NOSPACE
    ZT_ERR_EOF,             // ZTIO_ERR_EOF
    ZT_ERR_COPY_DEST,       // ZTIO_ERR_DEST_OPEN
    ZT_ERR_COPY_OFFSETS,    // ZTIO_ERR_COPY_SEEK
    ZT_ERR_FROM_IO_208,     // ZTIO_ERR_208
    ZT_ERR_NOENT,           // ZTIO_ERR_NOENT
    ZT_ERR_TOO_MANY_OPEN,   // ZTIO_ERR_MFILE
    ZT_ERR_PATH_LONG,       // ZTIO_ERR_PATH_LONG
    ZT_ERR_NO_MORE,         // ZTIO_ERR_NO_MORE
    ZT_ERR_TRUNC_PAST,      // ZTIO_ERR_TRUNC_PAST
    ZT_ERR_LOCK_TIMEOUT,    // ZTIO_ERR_LOCK_TIMEOUT
    ZT_ERR_UNSUPPORTED,     // ZTIO_ERR_UNLOCK
    ZT_ERR_NO_UNIQUE_FILE,  // ZTIO_ERR_NO_UNIQUE_FILE
    ZT_ERR_NO_UNIQUE_NAME,  // ZTIO_ERR_NO_UNIQUE_NAME
    ZT_ERR_PASSWORD,        // ZTIO_ERR_212
    ZT_ERR_FROM_IO_213,     // ZTIO_ERR_213
    ZT_ERR_FROM_IO_214,     // ZTIO_ERR_214
    ZT_ERR_EMPTY_PATH,      // ZTIO_ERR_EMPTY_PATH
    ZT_ERR_FROM_IO_216,     // ZTIO_ERR_216
    0};

ZtioResult ZtioToGeneral(ZtioResult code) {
    if ((code & 0x80000000u) == 0) return code;
    if (code == ZTIO_ERR_NOMEM) return ZT_ERR_NOMEM;
    ZtioResult index = code & 0x7FFFFDFFu;
    if (index >= 23) return ZT_ERR_FAIL;
    return offio_err_tbl[index];
}

ZtioResult MapUnixError_(int err) {
    switch (err) {
        case ENOENT:
            return ZTIO_ERR_NOENT;
        case EBADF:
            return ZTIO_ERR_BADF;
        case EACCES:
            return ZTIO_ERR_ACCESS;
        case EMFILE:
            return ZTIO_ERR_MFILE;
        default:
            return ZTIO_ERR_FAIL;
    }
}

std::uint16_t ioerr(int err) {
    switch (err) {
        case EACCES:
        case EFAULT:
        case EISDIR:
        case EROFS:
            return 4;
        case ENFILE:
        case EMFILE:
            return 9;
        case EEXIST:
            return 10;
        case ENOTDIR:
            return 11;
        case ENOENT:
            return 12;
        case EFBIG:
        case ENOSPC:
            return 14;
        case EBADF:
        case EPIPE:
            return 15;
        case EAGAIN:
            return 0x2000;
        case EDEADLK:
        case ENOLCK:
            return 0x2001;
        default:
            return 13;
    }
}

ZtioState& ZtioGlobalState() {
    static ZtioState state;
    return state;
}

// ---------------------------------------------------------------------------
// Open and close

namespace {

// Empties the record and takes the block for the copy of the path (made
// once the file is open); len: the path's length.
ZtioResult start_record(const char* path, ZtioFile* file, std::size_t* len) {
    if (!file) return ZTIO_ERR_NOENT;
    file->descriptor = -1;
    file->name = nullptr;
    file->name_size = 0;
    file->replacing = nullptr;
    if (!path) return ZTIO_ERR_NOENT;
    *len = std::strlen(path);
    if (*len + 1 > ZTMM_MAX_BLOCK) return ZTIO_ERR_FAIL;
    void* handle = nullptr;
    if (!ZtmmAllocLocked_(static_cast<std::uint32_t>(*len + 1), &handle)) return ZTIO_ERR_FAIL;
    file->name = static_cast<char*>(handle);
    return ZTIO_OK;
}

}  // namespace

ZtioResult ZtioOpen_(const char* path, int mode, ZtioFile* file, std::uint8_t must_exist) {
    std::size_t len = 0;
    if (ZtioResult r = start_record(path, file, &len)) return r;
    if (mode & (O_APPEND | O_CREAT | O_TRUNC)) must_exist = 0;
    if (!must_exist) {
        // write-only access combined with creation becomes read-write
        mode = (mode & ~O_ACCMODE) | O_RDWR | O_CREAT;
    }
    int fd;
    do fd = ::open(path, mode, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        ZtioResult r = MapUnixError_(errno);
        ZtmmFree_(file->name);
        file->name = nullptr;
        return r;
    }
    std::memcpy(file->name, path, len + 1);
    file->name_size = static_cast<std::uint32_t>(len + 1);
    file->descriptor = fd;
    return ZTIO_OK;
}

ZtioResult ZtioCreate_(const char* path, int mode, int, ZtioFile* file) {
    return ZtioOpen_(path, mode | O_CREAT | O_TRUNC, file, 0);
}

namespace {

// Closes the file, putting a new file in place or dropping it.
ZtioResult close_file(ZtioFile* file, bool put_in_place) {
    if (!file) return ZTIO_ERR_NOENT;
    ZtmmFree_(file->name);
    // The record is reset so that a second close cannot free the name again.
    file->name = nullptr;
    file->name_size = 0;
    int fd = file->descriptor;
    file->descriptor = -1;
    if (OutputFile* out = file->replacing) {
        file->replacing = nullptr;
        ZtioResult r = ZTIO_OK;
        if (put_in_place)
            r = out->commit();
        else
            out->discard();
        delete out;
        return r;
    }
    if (::close(fd) != 0 && errno != EINTR) return MapUnixError_(errno);
    return ZTIO_OK;
}

}  // namespace

ZtioResult ZtioClose(ZtioFile* file) {
    return close_file(file, true);
}

ZtioResult ZtioAbandon(ZtioFile* file) {
    return close_file(file, false);
}

ZtioResult ZtioReplace_(const char* path, ZtioFile* file) {
    std::size_t len = 0;
    if (ZtioResult r = start_record(path, file, &len)) return r;
    auto* out = new (std::nothrow) OutputFile;
    ZtioResult r = out ? out->create(path, 0666, OutputFile::kReadWrite) : ZTIO_ERR_NOMEM;
    if (r != ZTIO_OK) {
        delete out;
        ZtmmFree_(file->name);
        file->name = nullptr;
        return r;
    }
    std::memcpy(file->name, path, len + 1);
    file->name_size = static_cast<std::uint32_t>(len + 1);
    file->descriptor = out->descriptor();
    file->replacing = out;
    return ZTIO_OK;
}

// ---------------------------------------------------------------------------
// Positioning and transfers

namespace {

constexpr std::uint32_t kStep = 0x7FFFFFFF;

// Position to an unsigned 32-bit offset.  Offsets past 2 GiB are reached in
// steps that each fit a signed 32-bit distance.
ZtioResult position(int fd, std::uint32_t offset, int whence) {
    if (offset <= kStep) {
        if (::lseek(fd, static_cast<off_t>(offset), whence) < 0) return ZTIO_ERR_BADF;
        return ZTIO_OK;
    }
    if (::lseek(fd, 0, whence) < 0) return ZTIO_ERR_BADF;
    // The distance covered is counted in 64 bits: in 32 it would wrap on
    // the way to 0xFFFFFFFF and never arrive.
    std::uint64_t done = 0;
    while (done + kStep < offset) {
        if (::lseek(fd, static_cast<off_t>(kStep), SEEK_CUR) < 0) return ZTIO_ERR_FAIL;
        done += kStep;
    }
    if (::lseek(fd, static_cast<off_t>(offset - done), SEEK_CUR) < 0) return ZTIO_ERR_FAIL;
    return ZTIO_OK;
}

// Back to an absolute position noted earlier (-1: the file cannot seek).
void reposition(int fd, off_t at) {
    if (at >= 0) ::lseek(fd, at, SEEK_SET);
}

}  // namespace

ZtioResult ZtioRead(ZtioFile* file, std::uint32_t offset, std::uint16_t size, void* buffer,
                    std::uint16_t* count) {
    if (count) *count = 0;
    if (!file || (!buffer && size)) return ZTIO_ERR_NOENT;
    int fd = file->descriptor;
    off_t restart;
    if (offset == ZTIO_CURRENT) {
        restart = ::lseek(fd, 0, SEEK_CUR);
    } else {
        ZtioResult r = position(fd, offset, SEEK_SET);
        if (r) return r;
        restart = ::lseek(fd, 0, SEEK_CUR);
    }
    ssize_t n;
    for (;;) {
        n = ::read(fd, buffer, size);
        if (n >= 0) break;
        if (errno != EINTR) return MapUnixError_(errno);
        reposition(fd, restart);
    }
    if (count) *count = static_cast<std::uint16_t>(n);
    return static_cast<std::uint16_t>(n) == size ? ZTIO_OK : ZTIO_ERR_EOF;
}

ZtioResult ZtioWrite(ZtioFile* file, int whence, std::uint32_t offset, std::uint16_t size,
                     const void* data, std::uint16_t* count) {
    if (count) *count = 0;
    if (!file || (!data && size)) return ZTIO_ERR_NOENT;
    int fd = file->descriptor;
    if (!(whence == SEEK_CUR && offset == 0)) {
        ZtioResult r = position(fd, offset, whence);
        if (r) return r;
    }
    off_t at = ::lseek(fd, 0, SEEK_CUR);  // where the unwritten data begins
    auto* p = static_cast<const unsigned char*>(data);
    std::size_t remaining = size;
    std::uint16_t total = 0;
    while (remaining > 0) {
        ssize_t n = ::write(fd, p, remaining);
        if (n < 0) {
            if (errno == EINTR) {
                reposition(fd, at);
                continue;
            }
            return MapUnixError_(errno);
        }
        if (n == 0) return ZTIO_ERR_FAIL;  // no progress: give up rather than spin
        // The count covers everything written by this call, not only the
        // last piece, so a caller never mistakes a partial write for less.
        total = static_cast<std::uint16_t>(total + n);
        if (count) *count = total;
        p += n;
        remaining -= static_cast<std::size_t>(n);
        if (at >= 0) at += n;
    }
    return ZTIO_OK;
}

namespace {
// A position answered to the caller: one past 32 bits is a failure, never
// a smaller offset that a later read or write would take at its word.
ZtioResult answer_position(off_t r, std::uint32_t* pos) {
    if (r < 0) return MapUnixError_(errno);
    if (r > static_cast<off_t>(0xFFFFFFFFu)) return ZTIO_ERR_FAIL;
    if (pos) *pos = static_cast<std::uint32_t>(r);
    return ZTIO_OK;
}
}  // namespace

ZtioResult ZtioSeek(ZtioFile* file, std::int32_t offset, int whence, std::uint32_t* newpos) {
    if (!file) return ZTIO_ERR_NOENT;
    return answer_position(::lseek(file->descriptor, offset, whence), newpos);
}

ZtioResult ZtioTell(ZtioFile* file, std::uint32_t* pos) {
    if (!file) return ZTIO_ERR_NOENT;
    return answer_position(::lseek(file->descriptor, 0, SEEK_CUR), pos);
}

std::int64_t unix_filelength(int descriptor) {
    off_t cur = ::lseek(descriptor, 0, SEEK_CUR);
    if (cur < 0) return -1;
    if (::lseek(descriptor, 0, SEEK_END) < 0) return -1;
    ::lseek(descriptor, cur, SEEK_SET);
    struct stat st;
    if (wfstat(descriptor, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

ZtioResult ZtioSize(ZtioFile* file, std::uint32_t* length) {
    if (!file) return ZTIO_ERR_NOENT;
    errno = 0;
    std::int64_t n = unix_filelength(file->descriptor);
    if (n < 0) return errno ? MapUnixError_(errno) : ZTIO_ERR_FAIL;
    // Lengths are 32-bit: a larger file is refused rather than measured
    // short (a copy would otherwise stop early and call that success).
    if (n > static_cast<std::int64_t>(0xFFFFFFFFu)) return ZTIO_ERR_FAIL;
    if (length) *length = static_cast<std::uint32_t>(n);
    return ZTIO_OK;
}

ZtioResult ZtioTruncate(ZtioFile* file, std::uint32_t length) {
    if (!file) return ZTIO_ERR_NOENT;
    errno = 0;
    std::int64_t size = unix_filelength(file->descriptor);
    if (size < 0) return errno ? MapUnixError_(errno) : ZTIO_ERR_FAIL;
    ZtioResult result = ZTIO_OK;
    if (size < static_cast<std::int64_t>(length)) {
        result = ZTIO_ERR_TRUNC_PAST;
    } else if (wftruncate(file->descriptor, static_cast<off_t>(length)) != 0) {
        return MapUnixError_(errno);
    }
    position(file->descriptor, length, SEEK_SET);  // its own result does not count
    return result;
}

ZtioResult ZtioFlush(ZtioFile* file) {
    if (!file) return ZTIO_ERR_NOENT;
    if (::fsync(file->descriptor) != 0) return MapUnixError_(errno);
    return ZTIO_OK;
}

// ---------------------------------------------------------------------------
// Whole files

void* ZtioCopyBuffer_(std::uint32_t length, std::uint32_t* size, void* (*alloc)(std::uint32_t)) {
    std::uint32_t b = length < ZTIO_COPY_CHUNK ? length : ZTIO_COPY_CHUNK;
    for (;;) {
        if (void* buf = alloc(b)) {
            *size = b;
            return buf;
        }
        if (b / 2 < 256) return nullptr;
        b /= 2;
    }
}

namespace {

// Bytes the kernel moves in one call of a copy.  No buffer of the
// program's holds them, so the chunk of a read and a write does not bound
// it; a megabyte a call keeps a 1 GiB copy as quick as cp's.
constexpr std::uint32_t kKernelPiece = 0x100000;

// Between two regular files, with the whole range in the source, the
// kernel moves the bytes itself (file system to file system, as cp does)
// instead of passing them through the buffer twice.
bool kernel_copy_fits(int from, int to, std::uint64_t end) {
    struct stat a, b;
    return wfstat(from, &a) == 0 && wfstat(to, &b) == 0 && S_ISREG(a.st_mode) &&
           S_ISREG(b.st_mode) && static_cast<std::uint64_t>(a.st_size) >= end;
}

// One piece moved by the kernel from and to the current positions: the
// count, or 0 or -1 when it moved nothing (the positions are then where
// they were, so the buffer can take over from there).
ssize_t kernel_piece(int from, int to, std::size_t n) {
    for (;;) {
        ssize_t r = ::copy_file_range(from, nullptr, to, nullptr, n, 0);
        if (r >= 0 || errno != EINTR) return r;
    }
}

}  // namespace

ZtioResult ZtioCopyPartial(ZtioFile* src, std::uint32_t src_offset, std::uint32_t length,
                           ZtioFile* dst, std::uint32_t dst_offset, std::uint32_t* copied) {
    if (copied) *copied = 0;
    if (length == 0) return ZTIO_OK;
    if (!src || !dst) return ZTIO_ERR_NOENT;
    std::uint32_t b = 0;
    void* buf = ZtioCopyBuffer_(length, &b, ZtmmAlloc_);
    if (!buf) return ZTIO_ERR_NOMEM;
    // Offsets are unsigned, so both are reached the way transfers reach them.
    if (position(src->descriptor, src_offset, SEEK_SET) ||
        position(dst->descriptor, dst_offset, SEEK_SET)) {
        ZtmmFree_(buf);
        return ZTIO_ERR_COPY_SEEK;
    }
    ZtioResult result = ZTIO_OK;
    std::uint32_t remaining = length;
    std::uint32_t total = 0;
    // The kernel's copy only ever moves bytes that the buffer would have
    // moved: whenever it moves nothing (another kind of file, a file system
    // that cannot, a failure) the buffer carries on from the same place and
    // answers as it always does.
    bool kernel = kernel_copy_fits(src->descriptor, dst->descriptor,
                                   static_cast<std::uint64_t>(src_offset) + length);
    while (remaining > 0) {
        if (kernel) {
            std::uint32_t piece = remaining < kKernelPiece ? remaining : kKernelPiece;
            ssize_t n = kernel_piece(src->descriptor, dst->descriptor, piece);
            if (n > 0) {
                total += static_cast<std::uint32_t>(n);
                remaining -= static_cast<std::uint32_t>(n);
                continue;
            }
            kernel = false;
        }
        auto chunk = static_cast<std::uint16_t>(remaining < b ? remaining : b);
        std::uint16_t got = 0;
        if (ZtioRead(src, ZTIO_CURRENT, chunk, buf, &got) != ZTIO_OK) {
            result = ZTIO_ERR_TRANSFER;
            break;
        }
        std::uint16_t put = 0;
        ZtioResult w = ZtioWrite(dst, SEEK_CUR, 0, got, buf, &put);
        if (w == ZTIO_OK) {
            total += put;
            remaining -= chunk;
        } else if (w == ZTIO_ERR_NOSPACE) {
            total += put;
            result = ZTIO_ERR_NOSPACE;
            break;
        } else {
            result = ZTIO_ERR_TRANSFER;
            break;
        }
    }
    if (copied) *copied = total;
    ZtmmFree_(buf);
    return result;
}

ZtioResult ZtioCopy(const char* src, int src_mode, const char* dst, int dst_mode) {
    if (!src || !dst) return ZTIO_ERR_NOENT;
    // Copying a file onto itself would truncate the only copy of the data.
    struct stat ss, ds;
    if (wstat(src, &ss) == 0 && wstat(dst, &ds) == 0 && ss.st_dev == ds.st_dev &&
        ss.st_ino == ds.st_ino)
        return ZTIO_ERR_TRANSFER;
    // The source is opened first, so that a missing or unreadable source
    // leaves an existing destination as it was.
    ZtioFile in;
    ZtioResult r = ZtioOpen_(src, src_mode, &in, 1);
    if (r) return r;
    ZtioFile out;
    if (ZtioOpen_(dst, dst_mode | O_CREAT | O_TRUNC, &out, 0) != ZTIO_OK) {
        ZtioClose(&in);
        return ZTIO_ERR_DEST_OPEN;
    }
    bool have_stat = wfstat(in.descriptor, &ss) == 0;
    std::uint32_t size = 0;
    r = ZtioSize(&in, &size);
    if (r == ZTIO_OK) r = ZtioCopyPartial(&in, 0, size, &out, 0, nullptr);
    ZtioClose(&in);
    if (r) {
        ZtioClose(&out);
        ::unlink(dst);
        return r;
    }
    if (have_stat) {
        struct timespec times[2] = {ss.st_atim, ss.st_mtim};
        ::utimensat(AT_FDCWD, dst, times, 0);
        mode_t perm = ss.st_mode & 07777;
        int acc = dst_mode & O_ACCMODE;
        if (acc == O_WRONLY) perm &= ~static_cast<mode_t>(0444);
        if (acc == O_RDONLY) perm &= ~static_cast<mode_t>(0222);
        ::fchmod(out.descriptor, perm);
    }
    ZtioClose(&out);
    return ZTIO_OK;
}

ZtioResult ZtioMove(const char* from, const char* to) {
    if (!from || !to) return ZTIO_ERR_NOENT;
    if (::rename(from, to) == 0) return ZTIO_OK;
    if (errno != EXDEV) return MapUnixError_(errno);
    if (ZtioCopy(from, O_RDONLY, to, O_RDWR | O_CREAT | O_TRUNC) != ZTIO_OK)
        return ZTIO_ERR_TRANSFER;
    ZtioDelete(from);
    return ZTIO_OK;
}

ZtioResult ZtioDelete(const char* path) {
    if (!path) return ZTIO_ERR_NOENT;
    struct stat st;
    if (wstat(path, &st) != 0) return MapUnixError_(errno);
    if (S_ISDIR(st.st_mode)) return ZTIO_ERR_FAIL;
    if (::unlink(path) != 0) return MapUnixError_(errno);
    return ZTIO_OK;
}

ZtioResult ZtioDirCreate(const char* path) {
    if (!path) return ZTIO_ERR_NOENT;
    if (::mkdir(path, 0777) != 0) return MapUnixError_(errno);
    return ZTIO_OK;
}

ZtioResult ZtioDirRemove(const char* path) {
    if (!path) return ZTIO_ERR_NOENT;
    if (::rmdir(path) != 0) return MapUnixError_(errno);
    return ZTIO_OK;
}

ZtioResult ZtioExist(const char* path) {
    if (!path) return ZTIO_ERR_NOENT;
    if (::access(path, F_OK) != 0) return MapUnixError_(errno);
    return ZTIO_OK;
}

std::uint8_t ZtioAttributeAt_(int directory, const char* name, const struct stat* st) {
    if (S_ISDIR(st->st_mode)) return ZTIO_ATTR_DIR;
    if (::faccessat(directory, name, R_OK | W_OK, 0) == 0) return ZTIO_ATTR_RW;
    if (::faccessat(directory, name, R_OK, 0) == 0) return ZTIO_ATTR_RO;
    return 0;
}

std::uint8_t ZtioAttributeOf_(const char* path, const struct stat* st) {
    return ZtioAttributeAt_(AT_FDCWD, path, st);
}

ZtioResult ZtioGetAttribute(const char* path, std::uint8_t* attribute) {
    if (!path || !attribute) return ZTIO_ERR_NOENT;
    struct stat st;
    if (wstat(path, &st) != 0) return MapUnixError_(errno);
    *attribute = ZtioAttributeOf_(path, &st);
    return ZTIO_OK;
}

namespace {
// A zone turns the seconds read as a local date into GMT seconds (the
// offset, and the daylight-saving shift inside the window, come off).
std::uint32_t through_zone(std::uint32_t secs, const ZtdZone* zone) {
    if (!zone) return secs;
    ZtdDatim d;
    ZtdSecs2Date(secs, &d, nullptr);
    return ZtdDate2Secs(&d, zone);
}
}  // namespace

ZtioResult ZtioGetFileGMT(const char* path, const ZtdZone* zone, std::uint32_t* secs) {
    if (!path || !secs) return ZTIO_ERR_NOENT;
    struct stat st;
    if (wstat(path, &st) != 0) return MapUnixError_(errno);
    // Times are unsigned 32-bit seconds: one before 1970 or past 2106 is
    // answered as a failure, never as another date.
    if (st.st_mtime < 0 || st.st_mtime > static_cast<time_t>(0xFFFFFFFFu)) return ZTIO_ERR_FAIL;
    *secs = through_zone(static_cast<std::uint32_t>(st.st_mtime), zone);
    return ZTIO_OK;
}

ZtioResult ZtioSetFileGMT(const char* path, const ZtdZone* zone, std::uint32_t secs) {
    if (!path) return ZTIO_ERR_NOENT;
    std::uint32_t t = through_zone(secs, zone);
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(t);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, path, times, 0) != 0) return MapUnixError_(errno);
    return ZTIO_OK;
}

// ---------------------------------------------------------------------------
// Paths

ZtioResult ZtioPathJoin_(char* buf, char** cursor, const char* part) {
    char* c = *cursor;
    std::size_t used = static_cast<std::size_t>(c - buf);
    std::size_t len = std::strlen(part);
    bool slash = c != buf && c[-1] != '/';
    if (used + len + (slash ? 1 : 0) > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;
    if (slash) *c++ = '/';
    std::memmove(c, part, len);  // a part may be the buffer itself
    *cursor = c + len;
    return ZTIO_OK;
}

ZtioResult ZtioPathBuild(const char* part1, const char* part2, const char* part3, const char* part4,
                         char* out) {
    if (!out) return ZTIO_ERR_NOENT;
    const char* parts[] = {part1, part2, part3, part4};
    char* cursor = out;
    ZtioResult r = ZTIO_OK;
    for (const char* p : parts) {
        if (!p) continue;
        r = ZtioPathJoin_(out, &cursor, p);
        if (r) break;
    }
    *cursor = '\0';
    return r;
}

ZtioResult ZtioPathCopy(const char* src, char* dst) {
    if (!src || !dst) return ZTIO_OK;
    // Cut at the longest path, so that a path buffer cannot be overrun.
    std::size_t n = std::strlen(src);
    if (n > ZTIO_PATH_MAX) n = ZTIO_PATH_MAX;
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return ZTIO_OK;
}

ZtioResult ZtioPathModify(const char* src, const char* part1, const char* part2, char* out) {
    if (!src || !out) return ZTIO_ERR_NOENT;
    std::size_t n = std::strlen(src);
    if (n > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;
    std::memmove(out, src, n);
    char* cursor = out + n;
    ZtioResult r = ZTIO_OK;
    if (part1) r = ZtioPathJoin_(out, &cursor, part1);
    if (!r && part2) r = ZtioPathJoin_(out, &cursor, part2);
    *cursor = '\0';
    return r;
}

ZtioResult ZtioPathReduce(const char* path, char* dir, char* name) {
    if (!path || !dir) return ZTIO_ERR_FAIL;
    std::size_t len = std::strlen(path);
    if (len == 0) return ZTIO_ERR_EMPTY_PATH;
    if (len > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;
    std::size_t pos = len;
    while (pos > 0 && path[pos - 1] != '/') --pos;
    if (name) std::memmove(name, path + pos, len - pos + 1);
    std::size_t dlen = pos > 0 ? pos - 1 : 0;
    std::memmove(dir, path, dlen);
    dir[dlen] = '\0';
    return ZTIO_OK;
}

ZtioResult ZtioExtractName(const ZtioFile* file, const char* path, char* out) {
    if (!file && !path) return ZTIO_ERR_BADF;
    const char* s = path;
    if (file) {
        if (!file->name || !file->name[0]) return ZTIO_ERR_FAIL;
        s = file->name;
    }
    if (!out) return ZTIO_ERR_NOENT;
    std::size_t pos = std::strlen(s);
    std::size_t end = pos;
    while (pos > 0 && s[pos - 1] != '/' && s[pos - 1] != ':') --pos;
    std::size_t n = end - pos;
    if (n > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;  // never a name cut short
    std::memmove(out, s + pos, n);
    out[n] = '\0';
    return ZTIO_OK;
}

// ---------------------------------------------------------------------------
// Unique names

void ZtioUniqueName_(const char* ext, char first, char* out) {
    std::uint32_t now = 0;
    ZtdGetGMT(&now, nullptr);
    ZtioState& st = ZtioGlobalState();
    std::uint32_t v = (st.unique_stamp != 0 && st.unique_stamp >= now) ? st.unique_stamp + 1 : now;
    st.unique_stamp = v;
    std::snprintf(out, 9, "%08X", static_cast<unsigned>(v));
    std::size_t n = 8;
    if (ext) {
        out[n++] = '.';
        // at most three characters, never past the end of a shorter extension
        for (int i = 0; i < 3 && ext[i]; ++i) out[n++] = ext[i];
    }
    if (first) out[0] = first;
    out[n] = '\0';
}

namespace {
// Length of the names ZtioUniqueName_ makes with this extension.
std::size_t unique_name_length(const char* ext) {
    return ext ? 9 + strnlen(ext, 3) : 8;
}
}  // namespace

ZtioResult ZtioCreateUnique_(const char* path, int mode, std::uint16_t value3, void* value1,
                             void*) {
    return ZtioCreate_(path, mode, value3, static_cast<ZtioFile*>(value1));
}

ZtioResult ZtioPath31CreatePrim(char* dir_buffer, const char* ext, int mode, void* value1,
                                char first, void* value2, std::uint16_t value3,
                                ZtioCreateFn create) {
    if (!dir_buffer || !create) return ZTIO_ERR_NOENT;
    std::size_t len = std::strlen(dir_buffer);
    while (len > 0 && dir_buffer[len - 1] == ' ') --len;
    // An empty directory means the working directory, not the root.
    if (len > 0 && dir_buffer[len - 1] != '/') {
        if (len + 1 > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;
        dir_buffer[len++] = '/';
    }
    dir_buffer[len] = '\0';
    if (len + unique_name_length(ext) > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;
    for (int i = 0; i < 10; ++i) {
        ZtioUniqueName_(ext, first, dir_buffer + len);
        if (create(dir_buffer, mode | O_CREAT | O_EXCL, value3, value1, value2) == ZTIO_OK)
            return ZTIO_OK;
    }
    return ZTIO_ERR_NO_UNIQUE_FILE;
}

ZtioResult ZtioRename31Unique_(const char* from, char* buffer, const char* ext, char first,
                               std::uint8_t into_dir) {
    if (!from || !buffer) return ZTIO_ERR_NOENT;
    std::size_t len;
    if (!into_dir) {
        const char* slash = std::strrchr(from, '/');
        len = slash ? static_cast<std::size_t>(slash - from) + 1 : 0;
        if (len + unique_name_length(ext) > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;
        std::memmove(buffer, from, len);
    } else {
        len = std::strlen(buffer);
        if (len > 0 && buffer[len - 1] != '/') {
            if (len + 1 > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;
            buffer[len++] = '/';
        }
        if (len + unique_name_length(ext) > ZTIO_PATH_MAX) return ZTIO_ERR_PATH_LONG;
    }
    buffer[len] = '\0';
    ZtioResult last = ZTIO_OK;
    for (int i = 0; i < 10; ++i) {
        ZtioUniqueName_(ext, first, buffer + len);
        // rename would silently replace a file that already has the name
        struct stat st;
        if (wlstat(buffer, &st) == 0) {
            last = ZTIO_ERR_FAIL;
            continue;
        }
        last = ZtioMove(from, buffer);
        if (last == ZTIO_OK) return ZTIO_OK;
    }
    if (last == ZTIO_ERR_NOENT || last == ZTIO_ERR_ACCESS) return last;
    return ZTIO_ERR_NO_UNIQUE_NAME;
}

// ---------------------------------------------------------------------------
// Record lock, switches, delay

namespace {
struct flock first_byte(short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return fl;
}
}  // namespace

ZtioResult ZtioDBLock_(int descriptor, std::uint16_t seconds) {
    struct flock fl = first_byte(F_WRLCK);
    std::time_t start = wtime();
    std::time_t now = start;
    for (;;) {
        if (::fcntl(descriptor, F_SETLK, &fl) == 0) return ZTIO_OK;
        // Only a lock held elsewhere is worth waiting for.
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) return MapUnixError_(errno);
        if (now - seconds >= start) return ZTIO_ERR_LOCK_TIMEOUT;
        ::sleep(1);
        now = wtime();
    }
}

ZtioResult ZtioDBUnlock_(int descriptor) {
    struct flock fl = first_byte(F_UNLCK);
    if (::fcntl(descriptor, F_SETLK, &fl) != 0) return ZTIO_ERR_UNLOCK;
    return ZTIO_OK;
}

ZtioResult ZtioDBLock(ZtioFile* file, std::uint16_t seconds) {
    if (!file) return ZTIO_ERR_NOENT;
    return ZtioDBLock_(file->descriptor, seconds);
}

ZtioResult ZtioDBUnlock(ZtioFile* file) {
    if (!file) return ZTIO_ERR_NOENT;
    return ZtioDBUnlock_(file->descriptor);
}

void ZtioEnableFileLocking() {
    ZtioGlobalState().file_locking_off = 0;
}
void ZtioDisableFileLocking() {
    ZtioGlobalState().file_locking_off = 1;
}

void ZtioTimeDelay(int) {
    ::sleep(1);
}
