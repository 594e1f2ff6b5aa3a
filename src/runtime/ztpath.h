// Paths and environment: the table of the suite's named directories, the
// path normaliser, environment expansion, the program's own directory and
// small wrappers for the working directory and permissions.  Results are
// general codes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "runtime/ztresult.h"

// General codes of the path functions (the others are in ztresult.h:
// ZT_ERR_NOT_FOUND, ZT_ERR_UNUSABLE, ZT_ERR_EMPTY, ZT_ERR_TOO_LONG,
// ZT_ERR_NO_CWD).
inline constexpr ZtioResult ZT_ERR_PERM = ZT_ERR_ACCESS;    // permission denied
inline constexpr ZtioResult ZT_ERR_NO_HOME = ZT_ERR_NOENT;  // tilde path, home entry empty

// Longest path gpath answers (out buffers are ZT_GPATH_MAX + 1 bytes).
inline constexpr std::size_t ZT_GPATH_MAX = 160;
inline constexpr int ZT_PATH_IDS = 24;  // ids 0 to 23
inline constexpr std::size_t ZT_PATH_DIR_SIZE = 161;
inline constexpr int ZT_PATH_HOME = 2;   // home directory for "~" paths
inline constexpr int ZT_PATH_DEST = 17;  // destination definitions, admin packet
inline constexpr int ZT_PATH_PORT = 22;  // port definitions and their lock files

// The table as a whole: first id, number of entries, two zero bytes and the
// address of slot 1.
struct ZtPathTableDesc {
    std::uint8_t first;
    std::uint8_t count;
    std::uint8_t zero[2];
    char** slots;
};

// Process-wide state of the path functions: the path table (slot 0 holds no
// directory; slots 3 and 7 share one buffer; every buffer starts empty) and
// the result buffer of ngetexepath.  reset() makes it as new.
struct ZtPathState {
    static constexpr int kBuffers = 22;
    static constexpr std::size_t kExeSize = 4096 + 2;

    char dirs[kBuffers][ZT_PATH_DIR_SIZE];
    char* slots[ZT_PATH_IDS];
    ZtPathTableDesc desc;
    char exe[kExeSize];

    ZtPathState();
    ZtPathState(const ZtPathState&) = delete;
    ZtPathState& operator=(const ZtPathState&) = delete;
    void reset();
};
ZtPathState& ZtPathGlobal();

// The directory of slot id (none for 0); ids above 23 answer none too.
char* getztpath(int id);
const ZtPathTableDesc* getpathtab();
char** getpathtbl();

// Normalise path into out (ZT_GPATH_MAX + 1 bytes): variables expanded,
// tilde resolved, made absolute, "." and ".." steps and doubled slashes
// removed, tried against the file system.  0 or a general code; out is
// untouched on failure.  Later arguments are not used.  A path whose
// expansion passes 1023 characters is refused with ZT_ERR_TOO_LONG.
ZtioResult gpath(const char* path, char* out, ...);

// Copy source into destination (size bytes) with $NAME and ${NAME}
// replaced by their values; unset variables add nothing.  Answers destination.
char* expand_env(const char* source, char* destination, std::size_t size);

// Append the user's home directory and a "/" to buffer (size bytes in
// all).  0, or 1 when there is no such user or the result would not fit
// (buffer then untouched).
int getusrhome(const char* user, char* buffer, std::size_t size = 1024);

// The directory holding the program file, with a trailing "/", or none.
// The answer is overwritten by the next call.
char* ngetexepath(const char* program);

// stat with errno cleared first: 0 or the errno of the failure.
int RetrieveFileStat(const char* path, struct stat* st);
// Offset of the last "/" in path, or -1.
int wfindsep(const char* path);
ZtioResult wchdir(const char* path);
// The working directory copied into buffer as wstrncpy does with n.
ZtioResult wgetcwd(char* buffer, std::uint16_t n);
ZtioResult wchmod(const char* path, mode_t mode);
