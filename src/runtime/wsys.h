// Thin wrappers of system and standard calls, so that the platform's
// calling details stay in one place, and the v memory blocks.
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

// Status calls, repeated while interrupted by a signal; 0 or -1 (errno set).
int wstat(const char* path, struct stat* st);
int wlstat(const char* path, struct stat* st);
int wfstat(int descriptor, struct stat* st);
// fstatat: a name relative to an open directory (flags as for fstatat).
int wfstatat(int directory, const char* name, struct stat* st, int flags);
int wftruncate(int descriptor, off_t length);
// unlink; 0 or the ioerr number of the failure.
std::uint16_t wunlink(const char* path);
char* wgetenv(const char* name);
// Runs the command through the shell; answers its status.  Never pass it
// text that came from a file or a user unquoted.
int wsystem(const char* command);
std::time_t wtime();
// Effective ids cut to 16 bits.
std::uint16_t wgeteuid();
std::uint16_t wgetegid();

// The login name of a user id, at most 31 characters (longer names are cut
// to 31), into name (32 bytes).  0, or 1 when the password database has no
// entry for the id (name then untouched).  Cached: see WUserCache.
int wgetusr(std::uint32_t uid, char* name);

// The cache behind wgetusr: 15 entries, overwritten oldest first.
struct WUserCache {
    static constexpr int kEntries = 15;
    static constexpr int kNameSize = 32;
    // Looks an id up in the password database: true and the name (cut to
    // 31 characters) when there is an entry.
    using Lookup = bool (*)(std::uint32_t uid, char* name);

    static constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;  // -1

    struct Entry {
        std::uint32_t uid = kNoEntry;
        char name[kNameSize] = {};
    };
    Entry entries[kEntries];
    int next = 0;
    Lookup lookup;

    WUserCache();
    explicit WUserCache(Lookup fn) : lookup(fn) {}
    int get(std::uint32_t uid, char* name);
};
// The process-wide cache that wgetusr uses.
WUserCache& WUserCacheGlobal();
bool WLookupPasswd_(std::uint32_t uid, char* name);

// One entry of the password database.  Its strings live in `buf`, which
// grows (up to 1 MiB) until the entry fits.  `found` points to `pw` when
// the entry was found, else it is null.
struct PasswdEntry {
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf;
};
// The entry of a user id, or of a user name; false when there is none or
// the database cannot be read.
bool wgetpwuid(std::uint32_t uid, PasswdEntry& entry);
bool wgetpwnam(const char* name, PasswdEntry& entry);

using WCompare = int (*)(const void*, const void*);
void wqsort(void* items, std::size_t count, std::size_t size, WCompare compare);
// bsearch with count and size cut to 16 bits.
void* ztbsearch(const void* key, const void* items, std::uint32_t count, std::uint32_t size,
                WCompare compare);
// -1 or 1 at the first differing byte (unsigned), 0 when equal; n cut to 16 bits.
int unix_memcmp(const void* a, const void* b, std::uint32_t n);
// table: pairs (key, value) ending with the pair (0xFFFF, answer for a
// missing key).
std::uint16_t uw_uw_witrp(const std::uint16_t* table, std::uint16_t key);

// v blocks: malloc of length + 8 with the length in the first header word.
void* vmalloc(std::int32_t length);
void* vcalloc(std::int32_t count, std::int32_t size);
void* vrealloc(void* block, std::int32_t length);
void vfree(void* block);
std::uint32_t vmalloc_size(const void* block);
void* vlock(void* block);
void vunlock(void* block);
