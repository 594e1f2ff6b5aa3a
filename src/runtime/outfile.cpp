#include "runtime/outfile.h"

#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "runtime/ztio.h"

namespace {

ZtioResult code_of(int err) {
    if (err == ENOSPC || err == EDQUOT) return ZTIO_ERR_NOSPACE;
    return MapUnixError_(err);
}

// Six characters for a temporary name.  One call for randomness per
// process (the pid and the time where the kernel gives none); the names
// that follow are a counter mixed with it.  Exclusive creation, not the
// name, is what keeps others out: a name taken already is simply skipped.
std::string random_suffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::uint64_t seed = 0;
    static std::uint64_t counter = 0;
    if (seed == 0) {
        if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
            seed = static_cast<std::uint64_t>(::getpid()) << 32 ^
                   static_cast<std::uint64_t>(::time(nullptr));
        seed |= 1;
    }
    // splitmix64 of seed and counter
    std::uint64_t v = seed + ++counter * 0x9E3779B97F4A7C15u;
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9u;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBu;
    v ^= v >> 31;
    std::string s;
    for (int i = 0; i < 6; ++i, v /= sizeof kChars - 1)
        s.push_back(kChars[v % (sizeof kChars - 1)]);
    return s;
}

// The temporary files not yet in place, for remove_temps().  A slot is
// filled before a temporary file is created and emptied once the file is
// renamed or removed, so a signal never finds one missing from the table
// (removing a random name that is not there yet, or no longer, is
// harmless).  A file made at its own name is listed once it is made.  More
// files at once than slots: the extra ones go unlisted.
struct PendingTemp {
    volatile std::sig_atomic_t used = 0;
    int dir = AT_FDCWD;
    char name[256] = {};
};
PendingTemp g_pending[8];

int list_temp(int dir, const std::string& name) {
    if (name.size() >= sizeof g_pending[0].name) return -1;
    for (int i = 0; i < static_cast<int>(sizeof g_pending / sizeof g_pending[0]); ++i) {
        PendingTemp& p = g_pending[i];
        if (p.used) continue;
        p.dir = dir;
        std::memcpy(p.name, name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        p.used = 1;
        return i;
    }
    return -1;
}

void unlist_temp(int& slot) {
    if (slot >= 0) g_pending[slot].used = 0;
    slot = -1;
}

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXCPU, SIGXFSZ};

extern "C" void remove_temps_and_die(int sig) {
    OutputFile::remove_temps();
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered when the handler returns
}

// The standard output or error when `st` is the file it is open on, else -1.
int standard_stream_of(const struct stat& st) {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat s;
        if (::fstat(fd, &s) == 0 && s.st_dev == st.st_dev && s.st_ino == st.st_ino) return fd;
    }
    return -1;
}

}  // namespace

ZtioResult OutputFile::failure(int err) {
    if (err_ == 0) {
        errno_ = err;
        err_ = code_of(err);
    }
    errno = err;
    return err_;
}

void OutputFile::fail(int err) {
    failure(err ? err : EIO);
}

ZtioResult OutputFile::create(const char* path, mode_t mode, unsigned flags) {
    discard();
    const char* slash = std::strrchr(path, '/');
    if (!slash) return create_at(AT_FDCWD, path, mode, flags);
    std::string dir(path, static_cast<std::size_t>(slash - path));
    if (dir.empty()) dir = "/";
    int d = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) {
        err_ = 0;
        return failure(errno);
    }
    ZtioResult r = create_at(d, slash + 1, mode, flags);
    if (r != 0) {
        ::close(d);
        return r;
    }
    owned_dir_ = d;
    return 0;
}

// A FIFO or device at the name, or a link to the standard output or error:
// opened where it stands.  False when the name is to be replaced after all
// (the entry changed under the check into something that is not written in
// place) or could not be opened (see err_).
bool OutputFile::open_in_place(int dir, const char* name, const struct stat& st, unsigned flags) {
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (::fstatat(dir, name, &target, 0) != 0) return false;
        int stream = standard_stream_of(target);
        if (stream < 0) return false;
        fd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) failure(errno);
        return fd_ >= 0;
    }
    if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode) && !S_ISFIFO(st.st_mode) &&
        !S_ISSOCK(st.st_mode))
        return false;
    int access = (flags & kReadWrite) ? O_RDWR : O_WRONLY;
    int fd;
    do fd = ::openat(dir, name, access | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno != ELOOP) failure(errno);  // a link now: replaced below
        return false;
    }
    struct stat now;
    if (::fstat(fd, &now) != 0 || S_ISREG(now.st_mode) || S_ISDIR(now.st_mode)) {
        ::close(fd);  // a file now, not a device: replaced below
        return false;
    }
    fd_ = fd;
    return true;
}

// Creates the file at its own name, where nothing may stand; false with
// errno set (EEXIST: something does).
bool OutputFile::make_at_name(int access, mode_t mode) {
    int fd;
    do fd = ::openat(dir_, name_.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    fd_ = fd;
    at_name_ = true;
    slot_ = list_temp(dir_, name_);
    return true;
}

ZtioResult OutputFile::create_at(int dir, const char* name, mode_t mode, unsigned flags) {
    discard();
    err_ = 0;
    errno_ = 0;
    if (name[0] == '\0' || std::strchr(name, '/')) return failure(EINVAL);
    dir_ = dir;
    name_ = name;
    int access = (flags & kReadWrite) ? O_RDWR : O_WRONLY;

    if ((flags & kRemoveFirst) && make_at_name(access, mode)) return 0;
    if ((flags & kRemoveFirst) && errno != EEXIST) return failure(errno);

    struct stat st;
    bool there = ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && S_ISDIR(st.st_mode)) return failure(EISDIR);
    if (there && (flags & kInPlace)) {
        in_place_ = open_in_place(dir, name, st, flags);
        if (in_place_ || err_ != 0) return err_;
    }
    // A regular file at the name lends its permission bits.
    bool keep_bits = there && S_ISREG(st.st_mode) && !(flags & kOwnBits);

    if (there && (flags & kRemoveFirst)) {
        if (::unlinkat(dir, name, 0) != 0 && errno != ENOENT) return failure(errno);
        if (make_at_name(access, mode)) {
            if (keep_bits) ::fchmod(fd_, st.st_mode & 0777);
            return 0;
        }
        if (errno != EEXIST) return failure(errno);
        // something is there again: it is replaced by way of a temporary file
    }

    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = ".zt" + random_suffix() + ".tmp";
        slot_ = list_temp(dir, temp);
        int fd;
        do
            fd = ::openat(dir, temp.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            int e = errno;
            unlist_temp(slot_);
            if (e == EEXIST) continue;
            return failure(e);
        }
        fd_ = fd;
        temp_ = std::move(temp);
        if (keep_bits) ::fchmod(fd_, st.st_mode & 0777);
        return 0;
    }
    return failure(EEXIST);
}

ZtioResult OutputFile::write(const void* data, std::size_t n) {
    if (err_ != 0) return err_;
    if (fd_ < 0) return failure(EBADF);
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (w == 0) return failure(ENOSPC);
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

ZtioResult OutputFile::close() {
    if (fd_ >= 0) {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) failure(errno);
    }
    return err_;
}

ZtioResult OutputFile::put_in_place(bool even_after_failure) {
    if (fd_ < 0 && temp_.empty() && !in_place_ && !at_name_)
        return err_ != 0 ? err_ : failure(EBADF);
    close();
    bool rename = !temp_.empty() && (err_ == 0 || even_after_failure);
    if (rename) {
        if (::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) == 0)
            temp_.clear();
        else
            failure(errno);
    }
    ZtioResult r = err_;
    int saved = errno_;
    release(r != 0 && !even_after_failure);
    if (r != 0) errno = saved;
    return r;
}

ZtioResult OutputFile::commit() {
    return put_in_place(false);
}

ZtioResult OutputFile::keep() {
    return put_in_place(true);
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    release(true);
}

// Removes a temporary file still there (and, with drop_made, a file made at
// its name), closes an opened directory.
void OutputFile::release(bool drop_made) {
    if (!temp_.empty())
        ::unlinkat(dir_, temp_.c_str(), 0);
    else if (at_name_ && drop_made)
        ::unlinkat(dir_, name_.c_str(), 0);
    unlist_temp(slot_);
    temp_.clear();
    in_place_ = false;
    at_name_ = false;
    if (owned_dir_ >= 0) {
        ::close(owned_dir_);
        owned_dir_ = -1;
    }
    dir_ = AT_FDCWD;
}

void OutputFile::remove_temps() noexcept {
    for (PendingTemp& p : g_pending)
        if (p.used) ::unlinkat(p.dir, p.name, 0);
}

void OutputFile::remove_temps_on_fatal_signals() {
    for (int sig : kFatalSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = remove_temps_and_die;
        sigemptyset(&sa.sa_mask);
        for (int s : kFatalSignals) sigaddset(&sa.sa_mask, s);
        ::sigaction(sig, &sa, nullptr);
    }
}

ZtioResult ZtioReplaceFile(const char* path, const void* data, std::size_t n, mode_t mode) {
    OutputFile out;
    ZtioResult r = out.create(path, mode);
    if (r == 0) r = out.write(data, n);
    if (r == 0) return out.commit();
    int saved = out.error_number();
    out.discard();
    errno = saved;
    return r;
}

// --- directories beneath a base ----------------------------------------------

namespace {

bool g_by_components = false;

#ifdef SYS_openat2
// -1 with errno ENOSYS where the kernel lacks the call.
int dir_by_openat2(int base, const char* path) {
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int tries = 0;; ++tries) {
        long fd = ::syscall(SYS_openat2, base, path, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // EAGAIN: a rename elsewhere raced the lookup; it may be tried again.
        if (errno == EINTR || (errno == EAGAIN && tries < 16)) continue;
        return -1;
    }
}
#endif

// An absolute path, or one with a ".." component: it could leave the base
// (the kernel would allow a ".." that stays inside; no caller needs one).
bool may_leave(const char* path) {
    if (path[0] == '/') return true;
    for (const char* p = path; (p = std::strstr(p, "..")) != nullptr; p += 2)
        if ((p == path || p[-1] == '/') && (p[2] == '\0' || p[2] == '/')) return true;
    return false;
}

// One component at a time, each opened without following a link.  The
// link itself is opened (O_PATH with O_NOFOLLOW) and recognised by its
// type, so what is looked at is what was opened.
int dir_by_components(int base, const char* path) {
    int cur = ::openat(base, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (cur < 0) return -1;
    const char* p = path;
    while (*p) {
        const char* end = std::strchr(p, '/');
        std::string comp = end ? std::string(p, static_cast<std::size_t>(end - p)) : std::string(p);
        p = end ? end + 1 : p + comp.size();
        if (comp.empty() || comp == ".") continue;
        int err = 0;
        int next = ::openat(cur, comp.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (next < 0)
            err = errno;
        else if (::fstat(next, &st) != 0)
            err = errno;
        else if (S_ISLNK(st.st_mode))
            err = ELOOP;
        else if (!S_ISDIR(st.st_mode))
            err = ENOTDIR;
        ::close(cur);
        if (err != 0) {
            if (next >= 0) ::close(next);
            errno = err;
            return -1;
        }
        cur = next;
    }
    return cur;
}

}  // namespace

int OpenDirBeneath(int base, const char* path) {
    if (may_leave(path)) {
        errno = EXDEV;
        return -1;
    }
#ifdef SYS_openat2
    if (!g_by_components) {
        int fd = dir_by_openat2(base, path);
        if (fd >= 0 || errno != ENOSYS) return fd;
        g_by_components = true;  // this kernel has no openat2
    }
#endif
    return dir_by_components(base, path);
}

void OpenDirBeneathByComponents(bool on) {
    g_by_components = on;
}
