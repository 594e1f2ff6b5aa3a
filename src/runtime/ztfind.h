// File search with shell wildcard patterns: a directory is read entry by
// entry and each entry whose whole name matches (and whose kind is wanted)
// is answered with its full path and attribute byte.
#pragma once

#include <dirent.h>
#include <regex.h>
#include <sys/stat.h>

#include <cstdint>

#include "runtime/ztio.h"

inline constexpr std::uint16_t ZTIO_FIND_DIRS = 0x4000;  // kind flag: answer directories too

// The state of one search, owned by the caller.  Directory paths are held
// in full path buffers, so any path the layer can build fits.
struct ZtioFind {
    std::uint16_t kind = 0;
    bool skip_dots = false;  // step over "." and ".." (ZtioFileFindFirst with 0x20)
    struct stat status {};
    char entry_name[256] = {};
    char caller_dir[ZTIO_PATH_MAX + 1] = {};
    char work_path[ZTIO_PATH_MAX + 1] = {};
    regex_t expr{};
    bool compiled = false;
    bool match_all = false;  // the pattern is stars alone: every name matches
    char dir_path[ZTIO_PATH_MAX + 1] = {};
    DIR* dir = nullptr;

    ZtioFind() = default;
    ZtioFind(const ZtioFind&) = delete;
    ZtioFind& operator=(const ZtioFind&) = delete;
    ~ZtioFind();
};

// Shell pattern -> anchored basic regular expression ("*" and "?" are the
// wildcards).  out needs 2 * strlen(pattern) + 3 bytes.  Answers pattern.
const char* shell_to_expr(const char* pattern, char* out);

// Search steps; they answer 0 or an errno number (22 for a pattern that
// does not compile, 2 at the end of the directory).
int Find1(const char* pattern_path, ZtioFind* find);
int Find2(ZtioFind* find);

// out_path: ZTIO_PATH_MAX + 1 bytes.  0, 0x8000020C at the end, 0x8000020B
// for a path past 1024 characters, 0x80000209 for a missing argument or
// directory, else the errno mapping.
ZtioResult ZtioFileFindFirst(const char* directory, std::uint16_t attr, ZtioFind* find,
                             char* out_path, std::uint8_t* out_attr);
ZtioResult ZtioFileFindFirstPattern(const char* directory, const char* pattern, std::uint16_t attr,
                                    ZtioFind* find, char* out_path, std::uint8_t* out_attr);
ZtioResult ZtioFileFindNext(ZtioFind* find, char* out_path, std::uint8_t* out_attr);
ZtioFind* ZtioFileFindClose(ZtioFind* find);
