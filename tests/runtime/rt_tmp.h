// A temporary directory tree for one test, removed with everything in it
// when the test ends.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempTree {
  public:
    explicit TempTree(const char* base = nullptr) {
        std::string tmpl = std::string(base ? base : P_tmpdir) + "/zt-rt-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        root_ = tmpl;
    }
    ~TempTree() {
        std::error_code ec;
        // permissions may have been taken away by the test
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& rel) const { return root_ + "/" + rel; }

    // Write a file (parents made as needed); answers its path.
    std::string file(const std::string& rel, const std::string& data = "") const {
        std::string p = path(rel);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) std::abort();
        if (!data.empty() && ::write(fd, data.data(), data.size()) != (ssize_t)data.size())
            std::abort();
        ::close(fd);
        return p;
    }
    std::string dir(const std::string& rel) const {
        std::string p = path(rel);
        std::filesystem::create_directories(p);
        return p;
    }

  private:
    std::string root_;
};

// Read a whole file (empty when missing).
inline std::string slurp(const std::string& p) {
    std::string s;
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return s;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return s;
}

inline bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Change the working directory for a scope.
class CwdGuard {
  public:
    explicit CwdGuard(const std::string& to) {
        char b[4096];
        if (::getcwd(b, sizeof b)) old_ = b;
        if (::chdir(to.c_str()) != 0) std::abort();
    }
    ~CwdGuard() {
        if (!old_.empty() && ::chdir(old_.c_str()) != 0) std::abort();
    }

  private:
    std::string old_;
};
