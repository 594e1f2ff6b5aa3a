#include "runtime/ztpath.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/wsys.h"
#include "text/wstr.h"

// ---------------------------------------------------------------------------
// The path table

namespace {
// Slot -> buffer: slots 3 and 7 share the buffer of slot 3.
int buffer_of(int slot) {
    if (slot <= 3) return slot - 1;
    if (slot < 7) return slot - 1;
    if (slot == 7) return 2;
    return slot - 2;
}
}  // namespace

ZtPathState::ZtPathState() {
    reset();
}

void ZtPathState::reset() {
    std::memset(dirs, 0, sizeof dirs);
    std::memset(exe, 0, sizeof exe);
    slots[0] = nullptr;
    for (int i = 1; i < ZT_PATH_IDS; ++i) slots[i] = dirs[buffer_of(i)];
    desc.first = 1;
    desc.count = ZT_PATH_IDS - 1;
    desc.zero[0] = desc.zero[1] = 0;
    desc.slots = &slots[1];
}

ZtPathState& ZtPathGlobal() {
    static ZtPathState state;
    return state;
}

char* getztpath(int id) {
    if (id <= 0 || id >= ZT_PATH_IDS) return nullptr;
    return ZtPathGlobal().slots[id];
}

const ZtPathTableDesc* getpathtab() {
    return &ZtPathGlobal().desc;
}
char** getpathtbl() {
    return &ZtPathGlobal().slots[1];
}

// ---------------------------------------------------------------------------
// Environment and users

namespace {

// The whole expansion of source, however long.
std::string expand_all(const char* source) {
    std::string out;
    if (!source) return out;
    std::size_t i = 0;
    while (source[i]) {
        if (source[i] != '$') {
            out += source[i++];
            continue;
        }
        bool braced = source[i + 1] == '{';
        std::size_t start = i + (braced ? 2 : 1);
        std::size_t end = start;
        if (braced) {
            // ends at the first "}" not preceded by a backslash
            while (source[end] && !(source[end] == '}' && source[end - 1] != '\\')) ++end;
        } else {
            while (source[end] && source[end] != '/') ++end;
        }
        // The name is looked up from a copy, so the source is never written.
        std::string name(source + start, end - start);
        if (const char* value = wgetenv(name.c_str())) out += value;
        i = end;
        if (braced && source[i] == '}') ++i;
    }
    return out;
}

}  // namespace

char* expand_env(const char* source, char* destination, std::size_t size) {
    if (!destination || size == 0) return destination;
    std::string e = expand_all(source);
    std::size_t n = e.size() < size - 1 ? e.size() : size - 1;
    std::memcpy(destination, e.data(), n);
    destination[n] = '\0';
    return destination;
}

int getusrhome(const char* user, char* buffer, std::size_t size) {
    if (!user || !buffer) return 1;
    PasswdEntry entry;
    if (!wgetpwnam(user, entry)) return 1;
    const struct passwd* found = entry.found;
    std::string s = buffer;
    s += found->pw_dir ? found->pw_dir : "";
    std::size_t slash = s.rfind('/');
    if (slash != std::string::npos && slash + 1 != s.size()) s += '/';
    if (s.size() + 1 > size) return 1;
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return 0;
}

// ---------------------------------------------------------------------------
// Small wrappers

int RetrieveFileStat(const char* path, struct stat* st) {
    errno = 0;
    if (!path || !st) return EFAULT;
    if (wstat(path, st) == 0) return 0;
    return errno;
}

int wfindsep(const char* path) {
    if (!path) return -1;
    const char* s = std::strrchr(path, '/');
    return s ? static_cast<int>(s - path) : -1;
}

ZtioResult wchdir(const char* path) {
    if (!path || !*path) return ZT_OK;
    if (::chdir(path) == 0) return ZT_OK;
    return (errno == EACCES || errno == EFAULT) ? ZT_ERR_PERM : ZT_ERR_UNUSABLE;
}

ZtioResult wgetcwd(char* buffer, std::uint16_t n) {
    char cwd[1024];
    if (!::getcwd(cwd, sizeof cwd)) return ZT_ERR_NO_CWD;
    if (buffer) wstrncpy(buffer, cwd, n);
    return ZT_OK;
}

ZtioResult wchmod(const char* path, mode_t mode) {
    if ((mode & 0x200) && ::geteuid() != 0) return ZT_ERR_PERM;
    if (!path || !*path) return ZT_ERR_EMPTY;
    if (::chmod(path, mode) == 0) return ZT_OK;
    if (errno == ENOENT) return ZT_ERR_NOT_FOUND;
    if (errno == ENOTDIR) return ZT_ERR_UNUSABLE;
    return ZT_ERR_PERM;
}

// ---------------------------------------------------------------------------
// The normaliser

namespace {

constexpr std::size_t kWork = 1024;

// The normaliser's walk over the absolute path.  Characters below 0x20
// are dropped before the walk, so that none can hide a step of one or two
// dots from it ("/.\x01." would otherwise come out as "/..").
std::string normalise(const std::string& raw) {
    std::string p;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x20) p += c;
    std::string r;
    const std::size_t n = p.size();
    auto at = [&](std::size_t i) { return i < n ? p[i] : '\0'; };
    std::size_t i = 0;
    while (i < n) {
        char c = p[i];
        if (c == '/') {
            char c1 = at(i + 1), c2 = at(i + 2), c3 = at(i + 3);
            if (c1 == '/' && i != 0) {  // doubled slash: one goes (both stay at the start)
                ++i;
                continue;
            }
            if (c1 == '.' && (c2 == '/' || c2 == '\0')) {  // "/."
                i += 2;
                continue;
            }
            if (c1 == '.' && c2 == '.' && (c3 == '/' || c3 == '\0')) {  // "/.."
                bool rooted = !r.empty() && r[0] == '/';
                std::size_t last = r.rfind('/');
                r.erase(last == std::string::npos ? 0 : last);
                if (r.empty() && rooted) r = "/";
                i += 3;
                continue;
            }
            // After ".." has climbed to the root the next slash is already there.
            if (!r.empty() && r.back() == '/' && i != 1) {
                ++i;
                continue;
            }
            r += '/';
            ++i;
            continue;
        }
        r += c;
        ++i;
    }
    // "/." and the like leave the root, not an empty path.
    if (r.empty() && !p.empty() && p[0] == '/') r = "/";
    return r;
}

}  // namespace

ZtioResult gpath(const char* path, char* out, ...) {
    if (!path || !out) return ZT_ERR_UNUSABLE;
    // The expanded path has to fit the work buffer whole: a path cut short
    // could name another file that exists.
    const std::string e = expand_all(path);
    if (e.size() > kWork - 1) return ZT_ERR_TOO_LONG;

    std::string p;
    if (!e.empty() && e[0] == '/') {
        p = e;
    } else if (!e.empty() && e[0] == '~' && e.size() > 1 && e[1] != '/') {
        std::size_t slash = e.find('/');
        std::string user = e.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        char home[kWork] = "";
        if (getusrhome(user.c_str(), home, sizeof home) != 0) return ZT_ERR_UNUSABLE;
        p = home;
        if (slash != std::string::npos) p += e.substr(p == "/" ? slash + 1 : slash);
    } else if (!e.empty() && e[0] == '~') {
        const char* entry = getztpath(ZT_PATH_HOME);
        if (!entry || !*entry) return ZT_ERR_NO_HOME;
        p = entry;
        if (e.size() > 1) {
            p += e.substr(2);
        } else if (p.size() > 1) {
            p.pop_back();
        }
    } else {
        char cwd[kWork];
        if (ZtioResult r = wgetcwd(cwd, sizeof cwd)) return r;
        cwd[kWork - 1] = '\0';
        p = cwd;
        if (p != "/" && !e.empty()) p += '/';
        p += e;
    }

    std::string r = normalise(p);

    // The last component may be a name about to be created: a missing one
    // is tried once more without it.
    std::string cut;
    bool was_cut = false;
    for (;;) {
        if (::access(r.empty() ? "/" : r.c_str(), F_OK) == 0) break;
        int err = errno;
        if (err == EPERM || err == EACCES || err == EFAULT) return ZT_ERR_PERM;
        // A last component too long for the system is a new name too, so
        // that it is answered as one (longer than 255 characters).
        if ((err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG) && !was_cut) {
            std::size_t last = r.rfind('/');
            if (last == std::string::npos) return ZT_ERR_UNUSABLE;
            cut = r.substr(last);
            // A new name may have 255 characters, as many as a directory
            // entry holds; the slash in front of it does not count.
            if (cut.size() - 1 > 255) return ZT_ERR_EMPTY;
            r.erase(last == 0 ? 1 : last);
            was_cut = true;
            continue;
        }
        return ZT_ERR_UNUSABLE;
    }
    if (was_cut) {
        struct stat st;
        if (wstat(r.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return ZT_ERR_UNUSABLE;
        if (r == "/") r.clear();  // the root's slash is the component's own
        r += cut;
    }
    if (r.size() > ZT_GPATH_MAX) return ZT_ERR_TOO_LONG;
    std::memcpy(out, r.c_str(), r.size() + 1);
    return ZT_OK;
}

// ---------------------------------------------------------------------------
// The program's own directory

namespace {

bool holds_program(const std::string& dir, const char* program) {
    const char* base = std::strrchr(program, '/');
    base = base ? base + 1 : program;
    std::string full = dir;
    if (full.empty() || full.back() != '/') full += '/';
    full += base;
    struct stat st;
    return RetrieveFileStat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

char* answer(std::string dir) {
    ZtPathState& st = ZtPathGlobal();
    if (dir.empty() || dir.back() != '/') dir += '/';
    if (dir.size() + 1 > ZtPathState::kExeSize) return nullptr;
    std::memcpy(st.exe, dir.c_str(), dir.size() + 1);
    return st.exe;
}

}  // namespace

char* ngetexepath(const char* program) {
    if (!program || !*program) return nullptr;
    if (std::strchr(program, '/')) {
        char norm[ZT_GPATH_MAX + 1];
        // A path that cannot be normalised names no directory to answer.
        if (gpath(program, norm) != ZT_OK) return nullptr;
        std::string dir = norm;
        std::size_t last = dir.rfind('/');
        dir.erase(last == std::string::npos ? 0 : last + 1);
        return holds_program(dir, program) ? answer(dir) : nullptr;
    }
    const char* search = wgetenv("PATH");
    if (!search) return nullptr;
    std::string list = search;
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = list.find(':', start);
        std::string elem =
            list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (elem.empty()) elem = ".";
        if (elem.find('.') != std::string::npos) {
            char norm[ZT_GPATH_MAX + 1];
            if (gpath(elem.c_str(), norm) == ZT_OK) elem = norm;
        }
        if (holds_program(elem, program)) return answer(elem);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return nullptr;
}
