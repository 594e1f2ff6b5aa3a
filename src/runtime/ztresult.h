// The 32-bit result code every library function answers with, and the
// registry of the general codes.
//
// Every general code is written here once, under the name that says what
// it is.  A subsystem that gives a code a meaning of its own names that
// meaning in its own header, defined from the name here (never from the
// number), so the numbers cannot drift apart.  Ordinary failures are
// 0x0080NNNN, internal ones 0x0100NNNN.  The I/O layer's own codes
// (0x800001NN memory, 0x800002NN files) live with that layer (ztio.h),
// which turns each into one of these (ZtioToGeneral).
#pragma once

#include <cstdint>

using ZtioResult = std::uint32_t;

inline constexpr ZtioResult ZT_OK = 0;

// --- ordinary failures ---------------------------------------------------
// The general codes of the I/O layer's file codes, in the order of those
// codes (0x800002NN gives the entry NN of offio_err_tbl).
inline constexpr ZtioResult ZT_ERR_FAIL = 0x00800001;            // no code of its own
inline constexpr ZtioResult ZT_ERR_ACCESS = 0x00800002;          // permission denied
inline constexpr ZtioResult ZT_ERR_BAD_HANDLE = 0x00800003;      // bad descriptor, bad position
inline constexpr ZtioResult ZT_ERR_TRANSFER = 0x00800004;        // a copy or move lost the data
inline constexpr ZtioResult ZT_ERR_NO_SPACE = 0x00800005;        // a write ran out of room
inline constexpr ZtioResult ZT_ERR_EOF = 0x00800006;             // end of file, a short read
inline constexpr ZtioResult ZT_ERR_COPY_DEST = 0x00800007;       // copy destination not opened
inline constexpr ZtioResult ZT_ERR_COPY_OFFSETS = 0x00800008;    // partial copy start offsets
inline constexpr ZtioResult ZT_ERR_NOENT = 0x0080000A;           // no such file, missing argument
inline constexpr ZtioResult ZT_ERR_TOO_MANY_OPEN = 0x0080000B;   // too many open files
inline constexpr ZtioResult ZT_ERR_PATH_LONG = 0x0080000C;       // a built path past 1024
inline constexpr ZtioResult ZT_ERR_NO_MORE = 0x0080000D;         // a search found no more entries
inline constexpr ZtioResult ZT_ERR_TRUNC_PAST = 0x0080000E;      // truncate beyond the end
inline constexpr ZtioResult ZT_ERR_LOCK_TIMEOUT = 0x0080000F;    // record lock not granted
inline constexpr ZtioResult ZT_ERR_NO_UNIQUE_FILE = 0x00800011;  // no new file in ten tries
inline constexpr ZtioResult ZT_ERR_NO_UNIQUE_NAME = 0x00800012;  // no new name in ten tries
inline constexpr ZtioResult ZT_ERR_PASSWORD = 0x00800013;        // no password, or the wrong one
inline constexpr ZtioResult ZT_ERR_EMPTY_PATH = 0x00800056;      // a path to reduce was empty
// The general codes of I/O codes that nothing produces (0x80000208,
// 0x80000213, 0x80000214, 0x80000216).
inline constexpr ZtioResult ZT_ERR_FROM_IO_208 = 0x00800009;
inline constexpr ZtioResult ZT_ERR_FROM_IO_213 = 0x00800014;
inline constexpr ZtioResult ZT_ERR_FROM_IO_214 = 0x00800055;
inline constexpr ZtioResult ZT_ERR_FROM_IO_216 = 0x00800057;

// Paths and the environment.
inline constexpr ZtioResult ZT_ERR_NOT_FOUND = 0x00800015;  // file not found (wchmod)
inline constexpr ZtioResult ZT_ERR_UNUSABLE = 0x00800018;   // no such directory or user, bad path
inline constexpr ZtioResult ZT_ERR_EMPTY = 0x0080001C;      // empty path, a component past 255
inline constexpr ZtioResult ZT_ERR_TOO_LONG = 0x00800021;   // a normalised path past 160
inline constexpr ZtioResult ZT_ERR_NO_CWD = 0x00800025;     // working directory unavailable

// Records, packets and the files that hold them.
inline constexpr ZtioResult ZT_ERR_BAD_RECORD = 0x0080001E;  // a record short or not sound
inline constexpr ZtioResult ZT_ERR_NOT_OURS =
    0x00800030;  // not the kind of file or entry asked for
inline constexpr ZtioResult ZT_ERR_NOT_PREFIX = 0x00800038;  // not a prefix file of the older form
inline constexpr ZtioResult ZT_ERR_SHORT_PACKET = 0x00800049;  // a packet not read whole
inline constexpr ZtioResult ZT_ERR_BAD_PACKET = 0x0080004A;  // bad packet index, index not written

// Definition files and their locks.
inline constexpr ZtioResult ZT_ERR_LOCKED = 0x00800029;     // still locked after three looks
inline constexpr ZtioResult ZT_ERR_LOCK_FILE = 0x00800041;  // a lock name or lock file failed
// Not failures: a definition file of an older form (file type 11 or 14,
// version 0.0 or 0.1), read with the older record size.
inline constexpr ZtioResult ZT_OLD_FILE_TYPE_11 = 0x00800039;
inline constexpr ZtioResult ZT_OLD_FILE_TYPE_14 = 0x0080003A;

// --- internal failures ---------------------------------------------------
inline constexpr ZtioResult ZT_ERR_UNSUPPORTED = 0x01000010;  // an unsupported case
inline constexpr ZtioResult ZT_ERR_NOMEM = 0x01000017;        // memory refused
