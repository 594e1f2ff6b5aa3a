// The file I/O layer: every file the library touches goes through these
// operations.  They take a caller-owned ZtioFile and answer a ZtioResult
// (0 or an I/O-layer code, bit 31 set), never errno.
//
// Primitive forms whose system names begin with an underscore carry a
// trailing underscore here (ZtioOpen_, ZtioDBLock_, MapUnixError_).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>

#include "runtime/ztmm.h"
#include "runtime/ztresult.h"
#include "text/ztd.h"

class OutputFile;

// An open file.  The caller owns the record; ZtioClose frees the name.
struct ZtioFile {
    std::int32_t descriptor = -1;  // -1 after a failed open
    char* name = nullptr;          // copy of the path, a ZtmmAllocLocked_ block
    std::uint32_t name_size = 0;   // strlen(path) + 1

    // A new file put in place at ZtioClose (ZtioReplace_), else none.
    OutputFile* replacing = nullptr;
};

// I/O-layer codes.
inline constexpr ZtioResult ZTIO_OK = 0;
inline constexpr ZtioResult ZTIO_ERR_NOMEM = 0x80000101;         // memory block refused
inline constexpr ZtioResult ZTIO_ERR_FAIL = 0x80000200;          // any other failure
inline constexpr ZtioResult ZTIO_ERR_ACCESS = 0x80000201;        // EACCES
inline constexpr ZtioResult ZTIO_ERR_BADF = 0x80000202;          // EBADF, positioning failed
inline constexpr ZtioResult ZTIO_ERR_TRANSFER = 0x80000203;      // copy/move lost the data
inline constexpr ZtioResult ZTIO_ERR_NOSPACE = 0x80000204;       // a write ran out of room
inline constexpr ZtioResult ZTIO_ERR_EOF = 0x80000205;           // short read
inline constexpr ZtioResult ZTIO_ERR_DEST_OPEN = 0x80000206;     // copy destination not opened
inline constexpr ZtioResult ZTIO_ERR_COPY_SEEK = 0x80000207;     // partial copy start offsets
inline constexpr ZtioResult ZTIO_ERR_208 = 0x80000208;           // (not produced)
inline constexpr ZtioResult ZTIO_ERR_NOENT = 0x80000209;         // ENOENT, missing argument
inline constexpr ZtioResult ZTIO_ERR_MFILE = 0x8000020A;         // EMFILE
inline constexpr ZtioResult ZTIO_ERR_PATH_LONG = 0x8000020B;     // built path past 1024
inline constexpr ZtioResult ZTIO_ERR_NO_MORE = 0x8000020C;       // search found no entry
inline constexpr ZtioResult ZTIO_ERR_TRUNC_PAST = 0x8000020D;    // truncate beyond the end
inline constexpr ZtioResult ZTIO_ERR_LOCK_TIMEOUT = 0x8000020E;  // record lock not granted
inline constexpr ZtioResult ZTIO_ERR_UNLOCK = 0x8000020F;        // record unlock failed
inline constexpr ZtioResult ZTIO_ERR_NO_UNIQUE_FILE = 0x80000210;
inline constexpr ZtioResult ZTIO_ERR_NO_UNIQUE_NAME = 0x80000211;
inline constexpr ZtioResult ZTIO_ERR_212 = 0x80000212;         // (not produced)
inline constexpr ZtioResult ZTIO_ERR_213 = 0x80000213;         // (not produced)
inline constexpr ZtioResult ZTIO_ERR_214 = 0x80000214;         // (not produced)
inline constexpr ZtioResult ZTIO_ERR_EMPTY_PATH = 0x80000215;  // ZtioPathReduce of ""
inline constexpr ZtioResult ZTIO_ERR_216 = 0x80000216;         // (not produced)

// Longest path the layer builds (path buffers are ZTIO_PATH_MAX + 1 bytes).
inline constexpr std::uint32_t ZTIO_PATH_MAX = 1024;
// The offset that makes ZtioRead read at the current position.
inline constexpr std::uint32_t ZTIO_CURRENT = 0xFFFFFFFFu;

// Attribute bytes.
inline constexpr std::uint8_t ZTIO_ATTR_DIR = 0x20;
inline constexpr std::uint8_t ZTIO_ATTR_RW = 0x01;
inline constexpr std::uint8_t ZTIO_ATTR_RO = 0x02;

// I/O code -> general code, indexed by the low byte of 0x800002NN; 23
// entries and a terminating 0.
extern const ZtioResult offio_err_tbl[24];

// The one conversion of an I/O-layer code into a general code that every
// caller above this layer uses: ZTIO_ERR_NOMEM becomes ZT_ERR_NOMEM, any
// other I/O code the table entry at (code & 0x7FFFFDFF).  0 and codes that
// are already general pass through unchanged; an I/O code outside the table
// becomes ZT_ERR_FAIL rather than a read past its end (or its terminating 0,
// which would turn a failure into success).
ZtioResult ZtioToGeneral(ZtioResult code);

// errno -> I/O code: ENOENT, EBADF, EACCES, EMFILE, else 0x80000200.
ZtioResult MapUnixError_(int err);
// errno -> the small numbers of the older interface (4, 9 ... 15, 0x2000, 0x2001).
std::uint16_t ioerr(int err);

// Process-wide state of the layer.  Assign a fresh ZtioState{} to
// ZtioGlobalState() to start over (tests do).
struct ZtioState {
    int file_locking_off = 0;        // 0: locking enabled (no operation locks because of it)
    std::uint32_t unique_stamp = 0;  // last value used for a unique name; only grows
};
ZtioState& ZtioGlobalState();

// Open and close.  mode is the open() flag word.  With O_APPEND, O_CREAT or
// O_TRUNC in mode must_exist counts as 0; must_exist 0 adds O_CREAT|O_RDWR.
ZtioResult ZtioOpen_(const char* path, int mode, ZtioFile* file, std::uint8_t must_exist);
ZtioResult ZtioCreate_(const char* path, int mode, int ignored, ZtioFile* file);
ZtioResult ZtioClose(ZtioFile* file);
// A new file, open for reading and writing, that replaces `path` when it is
// closed: made through an OutputFile (under a temporary name beside `path`,
// created exclusively without following a link) and renamed over `path` by
// ZtioClose, whose result then tells whether it was put in place.  A link
// at `path` is replaced, never written through.  ZtioAbandon closes it
// instead: `path` keeps what it had.  (Mode 0666 less the umask, or the
// bits of a regular file at `path`.)
ZtioResult ZtioReplace_(const char* path, ZtioFile* file);
// Closes a file without putting a new one (ZtioReplace_) in place; any
// other file is simply closed.
ZtioResult ZtioAbandon(ZtioFile* file);

// Transfers (counts are 16-bit).  offset ZTIO_CURRENT reads at the current
// position; whence of ZtioWrite is SEEK_SET/SEEK_CUR/SEEK_END with an
// unsigned distance forward.
ZtioResult ZtioRead(ZtioFile* file, std::uint32_t offset, std::uint16_t size, void* buffer,
                    std::uint16_t* count);
ZtioResult ZtioWrite(ZtioFile* file, int whence, std::uint32_t offset, std::uint16_t size,
                     const void* data, std::uint16_t* count);
// Positions and lengths are 32-bit: one that does not fit is answered as a
// failure (0x80000200), never cut.
ZtioResult ZtioSeek(ZtioFile* file, std::int32_t offset, int whence, std::uint32_t* newpos);
ZtioResult ZtioTell(ZtioFile* file, std::uint32_t* pos);
ZtioResult ZtioSize(ZtioFile* file, std::uint32_t* length);
// 0x8000020D when the file is shorter than length (nothing cut); the
// position is left at length either way.
ZtioResult ZtioTruncate(ZtioFile* file, std::uint32_t length);
ZtioResult ZtioFlush(ZtioFile* file);
// Size from fstat, or -1 (also for a descriptor that cannot seek).
std::int64_t unix_filelength(int descriptor);

// Whole files.  Copies move at most ZTIO_COPY_CHUNK bytes per read and write;
// between regular files the kernel moves the bytes without the buffer.
inline constexpr std::uint32_t ZTIO_COPY_CHUNK = 0xFF00;
// The buffer of a copy of length bytes: the length when below a chunk,
// else a chunk; while alloc refuses, half as much as long as that stays 256
// bytes or more.  Leaves the size got in *size; none when nothing was had.
void* ZtioCopyBuffer_(std::uint32_t length, std::uint32_t* size, void* (*alloc)(std::uint32_t));
ZtioResult ZtioCopyPartial(ZtioFile* src, std::uint32_t src_offset, std::uint32_t length,
                           ZtioFile* dst, std::uint32_t dst_offset, std::uint32_t* copied);
// The source is opened before the destination, so a source that cannot
// be read leaves an existing destination as it was; a file is never copied
// onto itself (0x80000203).
ZtioResult ZtioCopy(const char* src, int src_mode, const char* dst, int dst_mode);
ZtioResult ZtioMove(const char* from, const char* to);
ZtioResult ZtioDelete(const char* path);
ZtioResult ZtioDirCreate(const char* path);
ZtioResult ZtioDirRemove(const char* path);
ZtioResult ZtioExist(const char* path);
ZtioResult ZtioGetAttribute(const char* path, std::uint8_t* attribute);
// The attribute byte for a status already at hand; the second form takes
// a name relative to an open directory.
std::uint8_t ZtioAttributeOf_(const char* path, const struct stat* st);
std::uint8_t ZtioAttributeAt_(int directory, const char* name, const struct stat* st);
// A modification time outside 32-bit unsigned seconds is refused (0x80000200).
ZtioResult ZtioGetFileGMT(const char* path, const ZtdZone* zone, std::uint32_t* secs);
ZtioResult ZtioSetFileGMT(const char* path, const ZtdZone* zone, std::uint32_t secs);

// Paths: caller buffers of ZTIO_PATH_MAX + 1 bytes; nothing allocates.
// Any part may be none.
ZtioResult ZtioPathBuild(const char* part1, const char* part2, const char* part3, const char* part4,
                         char* out);
ZtioResult ZtioPathCopy(const char* src, char* dst);
ZtioResult ZtioPathModify(const char* src, const char* part1, const char* part2, char* out);
// Join one part at *cursor inside buf (a slash between when needed).
ZtioResult ZtioPathJoin_(char* buf, char** cursor, const char* part);
ZtioResult ZtioPathReduce(const char* path, char* dir, char* name);
ZtioResult ZtioExtractName(const ZtioFile* file, const char* path, char* out);

// Unique names.  The create function gets (path, mode | O_CREAT | O_EXCL,
// value3, value1, value2) and answers 0 once it has made the file.
using ZtioCreateFn = ZtioResult (*)(const char* path, int mode, std::uint16_t value3, void* value1,
                                    void* value2);
// A create function for ZtioPath31CreatePrim: value1 is the ZtioFile to open.
ZtioResult ZtioCreateUnique_(const char* path, int mode, std::uint16_t value3, void* value1,
                             void* value2);
// Write the next unique name (8 hex digits, ".ext" when ext is given, the
// first digit replaced by first when non-zero) into out (13 bytes or more).
void ZtioUniqueName_(const char* ext, char first, char* out);
// dir_buffer: a directory in a ZTIO_PATH_MAX + 1 byte buffer; it keeps the
// last name tried.
ZtioResult ZtioPath31CreatePrim(char* dir_buffer, const char* ext, int mode, void* value1,
                                char first, void* value2, std::uint16_t value3,
                                ZtioCreateFn create);
// buffer: ZTIO_PATH_MAX + 1 bytes; with into_dir non-zero it holds the
// target directory.  Receives the new path.
ZtioResult ZtioRename31Unique_(const char* from, char* buffer, const char* ext, char first,
                               std::uint8_t into_dir);

// The advisory record lock on a file's first byte, polled once a second.
ZtioResult ZtioDBLock_(int descriptor, std::uint16_t seconds);
ZtioResult ZtioDBUnlock_(int descriptor);
ZtioResult ZtioDBLock(ZtioFile* file, std::uint16_t seconds);
ZtioResult ZtioDBUnlock(ZtioFile* file);
void ZtioEnableFileLocking();
void ZtioDisableFileLocking();
// Sleeps one second, whatever the value.
void ZtioTimeDelay(int value);
