/*
 * Wraps system and library calls so the rest of the runtime gets fixed result conventions: status
 * calls are retried while a signal interrupts them, unlink failures come back as ioerr numbers,
 * and user ids, counts and sizes are cut to 16 bits where the callers expect that. Password
 * lookups share one helper that grows the caller's PasswdEntry buffer, and wgetusr puts a 15-entry
 * cache (WUserCacheGlobal) in front of them. The v blocks are malloc blocks with an 8-byte header:
 * callers get the address past the header, and vfree, vrealloc and vmalloc_size step back to it,
 * so only pointers from vmalloc, vcalloc or vrealloc may be passed to them.
 */
#include "runtime/wsys.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/ztio.h"

// Loops only on EINTR; any other failure returns -1 with errno left as stat set it.
int wstat(const char* path, struct stat* st) {
    int r;
    do r = ::stat(path, st);
    while (r != 0 && errno == EINTR);
    return r;
}

int wlstat(const char* path, struct stat* st) {
    int r;
    do r = ::lstat(path, st);
    while (r != 0 && errno == EINTR);
    return r;
}

int wfstat(int descriptor, struct stat* st) {
    int r;
    do r = ::fstat(descriptor, st);
    while (r != 0 && errno == EINTR);
    return r;
}

int wfstatat(int directory, const char* name, struct stat* st, int flags) {
    int r;
    do r = ::fstatat(directory, name, st, flags);
    while (r != 0 && errno == EINTR);
    return r;
}

int wftruncate(int descriptor, off_t length) {
    return ::ftruncate(descriptor, length);
}

// The errno goes through ioerr, so a missing file answers 12 and a read-only file system answers
// 4.
std::uint16_t wunlink(const char* path) {
    if (::unlink(path) == 0) return 0;
    return ioerr(errno);
}

char* wgetenv(const char* name) {
    return std::getenv(name);
}

int wsystem(const char* command) {
    return std::system(command);
}

std::time_t wtime() {
    return std::time(nullptr);
}

// The cast keeps the low 16 bits: uid 70000 comes back as 4464.
std::uint16_t wgeteuid() {
    return static_cast<std::uint16_t>(::geteuid());
}
std::uint16_t wgetegid() {
    return static_cast<std::uint16_t>(::getegid());
}

namespace {

// Runs a reentrant password-database lookup, `call(pw, buf, size, found)`,
// with a buffer that doubles while the entry does not fit in it.
template <class Call>
bool lookup_passwd(PasswdEntry& entry, Call call) {
    // sysconf answers -1 when there is no fixed limit, hence the 4096-byte start.
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    entry.buf.assign(hint > 0 ? static_cast<std::size_t>(hint) : 4096, '\0');
    for (;;) {
        entry.found = nullptr;
        int r = call(&entry.pw, entry.buf.data(), entry.buf.size(), &entry.found);
        // From 4096 the buffer doubles eight times, up to 1 MiB; an ERANGE at that size falls
        // through to the failure below.
        if (r == ERANGE && entry.buf.size() < (1u << 20)) {
            entry.buf.resize(entry.buf.size() * 2);
            continue;
        }
        // A zero result with no entry means the id or name does not exist; found is reset so the
        // entry never points at a half-filled pw.
        if (r != 0 || !entry.found) {
            entry.found = nullptr;
            return false;
        }
        return true;
    }
}

}  // namespace

bool wgetpwuid(std::uint32_t uid, PasswdEntry& entry) {
    return lookup_passwd(entry, [uid](passwd* pw, char* buf, std::size_t size, passwd** found) {
        return ::getpwuid_r(static_cast<uid_t>(uid), pw, buf, size, found);
    });
}

bool wgetpwnam(const char* name, PasswdEntry& entry) {
    return lookup_passwd(entry, [name](passwd* pw, char* buf, std::size_t size, passwd** found) {
        return ::getpwnam_r(name, pw, buf, size, found);
    });
}

bool WLookupPasswd_(std::uint32_t uid, char* name) {
    PasswdEntry entry;
    if (!wgetpwuid(uid, entry)) return false;
    const struct passwd* found = entry.found;
    // Names longer than an entry holds are cut to 31 characters.
    std::size_t n = std::strlen(found->pw_name);
    // kNameSize is 32, leaving room for the terminator.
    if (n > WUserCache::kNameSize - 1) n = WUserCache::kNameSize - 1;
    std::memcpy(name, found->pw_name, n);
    name[n] = '\0';
    return true;
}

WUserCache::WUserCache() : lookup(WLookupPasswd_) {}

// Scans the entries first; on a miss it asks lookup and stores the answer at next, overwriting the
// oldest entry.
int WUserCache::get(std::uint32_t uid, char* name) {
    for (const Entry& e : entries) {
        // An id of -1 marks an empty entry: it never answers for a lookup
        // of -1 itself, which would give an empty name.
        if (e.uid == uid && uid != kNoEntry) {
            std::memcpy(name, e.name, std::strlen(e.name) + 1);
            return 0;
        }
    }
    char found[kNameSize];
    // A failed lookup is not cached, so an unknown id asks the database again each time.
    if (!lookup(uid, found)) return 1;
    // Guards against a lookup that fills all 32 bytes without a terminator.
    found[kNameSize - 1] = '\0';
    Entry& e = entries[next];
    e.uid = uid;
    std::memcpy(e.name, found, sizeof found);
    // next runs 0 to 14 and then wraps: after the entry at 14 is written, next goes back to 0.
    next = next + 1 > kEntries - 1 ? 0 : next + 1;
    std::memcpy(name, found, std::strlen(found) + 1);
    return 0;
}

WUserCache& WUserCacheGlobal() {
    static WUserCache cache;
    return cache;
}

int wgetusr(std::uint32_t uid, char* name) {
    return WUserCacheGlobal().get(uid, name);
}

void wqsort(void* items, std::size_t count, std::size_t size, WCompare compare) {
    if (count < 2 || size == 0) return;
    std::qsort(items, count, size, compare);
}

void* ztbsearch(const void* key, const void* items, std::uint32_t count, std::uint32_t size,
                WCompare compare) {
    // Both values keep only their low 16 bits: a count of 70000 searches just the first 4464
    // items.
    auto n = static_cast<std::uint16_t>(count);
    auto s = static_cast<std::uint16_t>(size);
    if (n == 0 || s == 0 || !items) return nullptr;
    return std::bsearch(key, items, n, s, compare);
}

int unix_memcmp(const void* a, const void* b, std::uint32_t n) {
    auto* p = static_cast<const unsigned char*>(a);
    auto* q = static_cast<const unsigned char*>(b);
    auto len = static_cast<std::uint16_t>(n);
    for (std::uint16_t i = 0; i < len; ++i) {
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    }
    return 0;
}

// The loop stops at the 0xFFFF key, so a lookup of 0xFFFF itself always gets the default answer.
std::uint16_t uw_uw_witrp(const std::uint16_t* table, std::uint16_t key) {
    const std::uint16_t* e = table;
    while (e[0] != 0xFFFF) {
        if (e[0] == key) return e[1];
        e += 2;
    }
    return e[1];
}

namespace {
// The header is the length word, in host byte order, then four zero bytes.
constexpr std::size_t kVHeader = 8;

unsigned char* vbase(const void* block) {
    return static_cast<unsigned char*>(const_cast<void*>(block)) - kVHeader;
}
void* vfinish(unsigned char* base, std::uint32_t length) {
    std::memcpy(base, &length, sizeof length);
    std::memset(base + 4, 0, 4);
    return base + kVHeader;
}
}  // namespace

void* vmalloc(std::int32_t length) {
    if (length < 0) return nullptr;
    auto* base =
        static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(length) + kVHeader));
    if (!base) return nullptr;
    return vfinish(base, static_cast<std::uint32_t>(length));
}

void* vcalloc(std::int32_t count, std::int32_t size) {
    // A product that is negative or does not fit the 32-bit length word
    // is refused instead of wrapping into a short block.
    if (count < 0 || size < 0) return nullptr;
    // The product is taken in 64 bits: 65536 * 65536 is 2^32, which is above INT32_MAX and is
    // refused.
    long long total = static_cast<long long>(count) * size;
    if (total > INT32_MAX) return nullptr;
    void* p = vmalloc(static_cast<std::int32_t>(total));
    if (p) std::memset(p, 0, static_cast<std::size_t>(total));
    return p;
}

// On a failed realloc the old block stays valid and is still the caller's.
void* vrealloc(void* block, std::int32_t length) {
    if (!block) return vmalloc(length);
    if (length < 0) return nullptr;
    auto* base = static_cast<unsigned char*>(
        std::realloc(vbase(block), static_cast<std::size_t>(length) + kVHeader));
    if (!base) return nullptr;
    return vfinish(base, static_cast<std::uint32_t>(length));
}

void vfree(void* block) {
    // none is not a v block; ignoring it is safer than freeing garbage
    if (block) std::free(vbase(block));
}

// Answers the length requested last, not the size malloc actually gave.
std::uint32_t vmalloc_size(const void* block) {
    std::uint32_t n;
    std::memcpy(&n, vbase(block), sizeof n);
    return n;
}

// Blocks never move, so locking answers the same address and unlocking does nothing.
void* vlock(void* block) {
    return block;
}
void vunlock(void*) {}
