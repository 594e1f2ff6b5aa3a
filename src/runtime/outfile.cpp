#include "runtime/outfile.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/ztio.h"

namespace {

ZtioResult code_of(int err) {
    if (err == ENOSPC || err == EDQUOT) return ZTIO_ERR_NOSPACE;
    return MapUnixError_(err);
}

// Six characters for a temporary name: random where the kernel gives
// randomness, else from the process id and a counter.
std::string random_suffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned counter = 0;
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned v = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v * 1103515245u + 12345u;
        }
    }
    std::string s;
    for (unsigned char b : bytes) s.push_back(kChars[b % (sizeof kChars - 1)]);
    return s;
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

ZtioResult OutputFile::create(const char* path, mode_t mode) {
    discard();
    const char* slash = std::strrchr(path, '/');
    if (!slash) return create_at(AT_FDCWD, path, mode);
    std::string dir(path, static_cast<std::size_t>(slash - path));
    if (dir.empty()) dir = "/";
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) {
        err_ = 0;
        return failure(errno);
    }
    ZtioResult r = create_at(d, slash + 1, mode);
    if (r != 0) {
        ::close(d);
        return r;
    }
    owned_dir_ = d;
    return 0;
}

ZtioResult OutputFile::create_at(int dir, const char* name, mode_t mode) {
    discard();
    err_ = 0;
    errno_ = 0;
    if (name[0] == '\0' || std::strchr(name, '/')) return failure(EINVAL);
    dir_ = dir;
    name_ = name;

    // A regular file at the name lends its permission bits.
    struct stat st;
    bool keep_bits = ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);

    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = ".zt" + random_suffix() + ".tmp";
        int fd =
            ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failure(errno);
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

ZtioResult OutputFile::commit() {
    if (fd_ < 0) return err_ != 0 ? err_ : failure(EBADF);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) failure(errno);
    if (err_ == 0 && ::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) failure(errno);
    ZtioResult r = err_;
    int saved = errno_;
    if (r != 0) ::unlinkat(dir_, temp_.c_str(), 0);
    temp_.clear();
    if (owned_dir_ >= 0) {
        ::close(owned_dir_);
        owned_dir_ = -1;
    }
    dir_ = AT_FDCWD;
    if (r != 0) errno = saved;
    return r;
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlinkat(dir_, temp_.c_str(), 0);
    }
    temp_.clear();
    if (owned_dir_ >= 0) {
        ::close(owned_dir_);
        owned_dir_ = -1;
    }
    dir_ = AT_FDCWD;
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
