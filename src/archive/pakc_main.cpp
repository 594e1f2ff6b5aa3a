// pakc archive_file file...
//
// Writes an install archive holding the named files, in order, each under
// the name given on the command line.  Exit status 0 on success, 1 on any
// failure (the archive is then removed).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "archive/pak.h"
#include "runtime/toolinfo.h"

namespace {

constexpr const char kHelp[] =
    "Usage: pakc archive_file file...\n"
    "Writes an install archive (created or emptied) holding the files in the\n"
    "order given, each under its name as given: relative, without \"..\"\n"
    "components or newlines.  Messages go to standard error.\n"
    "  --help     this text\n"
    "  --version  the version, then this text\n"
    "\n"
    "Exit status:\n"
    "  0  written\n"
    "  1  usage, or any failure (no partial archive is left)\n"
    "See pakc(1).\n";

constexpr std::size_t kChunk = 256 * 1024;

// Output is gathered here so that small members cost few system calls.
class Out {
  public:
    explicit Out(int fd) : fd_(fd), buf_(new unsigned char[kChunk]) {}
    bool put(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        if (len_ + n > kChunk) {
            if (!flush()) return false;
            if (n >= kChunk) return pak::write_all(fd_, b, n);
        }
        std::memcpy(buf_.get() + len_, b, n);
        len_ += n;
        return true;
    }
    bool flush() {
        bool ok = pak::write_all(fd_, buf_.get(), len_);
        len_ = 0;
        return ok;
    }

  private:
    int fd_;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t len_ = 0;
};

const char* archive = nullptr;
bool archive_regular = false;

// A failed run leaves no half-written archive behind; only a regular file
// is ever removed (never a device named as the archive).
int give_up(int fd) {
    if (fd >= 0) ::close(fd);
    if (archive_regular) ::unlink(archive);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int info = toolinfo::answer(argc, argv, "pakc", kHelp);
    if (info != toolinfo::kNotAsked) return info;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s archive_file file...\n", argv[0]);
        return 1;
    }
    archive = argv[1];
    // Every name must be one that pakx writes back where it came from.
    for (int i = 2; i < argc; ++i) {
        std::string_view name(argv[i]);
        if (!pak::safe_name(name) || name.find('\n') != std::string_view::npos ||
            name.size() > pak::kMaxName) {
            std::fprintf(stderr,
                         "%s: cannot store the name '%s' (it must be relative, "
                         "without .. or newlines)\n",
                         argv[0], pak::printable(name).c_str());
            return 1;
        }
    }
    // Emptied only once it is known that no file to be stored is the
    // archive itself.
    int afd = ::open(archive, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    struct stat ast {};
    if (afd < 0 || ::fstat(afd, &ast) != 0) {
        std::fprintf(stderr, "Error opening %s\n", archive);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        struct stat st {};
        if (::stat(argv[i], &st) == 0 && st.st_dev == ast.st_dev && st.st_ino == ast.st_ino) {
            std::fprintf(stderr, "%s: %s is the archive itself\n", argv[0], argv[i]);
            ::close(afd);
            return 1;
        }
    }
    archive_regular = S_ISREG(ast.st_mode);
    if (archive_regular && ::ftruncate(afd, 0) != 0) {
        std::fprintf(stderr, "Error opening %s\n", archive);
        return give_up(afd);
    }
    Out out(afd);
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kChunk]);
    for (int i = 2; i < argc; ++i) {
        const char* name = argv[i];
        int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            std::fprintf(stderr, "Error opening %s\n", name);
            if (fd >= 0) ::close(fd);
            return give_up(afd);
        }
        if (!S_ISREG(st.st_mode) || (st.st_dev == ast.st_dev && st.st_ino == ast.st_ino)) {
            std::fprintf(stderr, "%s: %s is not a regular file that can be stored\n", argv[0],
                         name);
            ::close(fd);
            return give_up(afd);
        }
        std::string head = pak::member_header(name, static_cast<std::uint64_t>(st.st_size));
        bool ok = out.put(head.data(), head.size());
        // Exactly the size written in the header, or a failure.
        std::uint64_t left = static_cast<std::uint64_t>(st.st_size);
        while (ok && left > 0) {
            std::size_t want = left < kChunk ? static_cast<std::size_t>(left) : kChunk;
            ssize_t r = ::read(fd, buf.get(), want);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                std::fprintf(stderr, "Error reading %s\n", name);
                ::close(fd);
                return give_up(afd);
            }
            ok = out.put(buf.get(), static_cast<std::size_t>(r));
            left -= static_cast<std::uint64_t>(r);
        }
        ::close(fd);
        if (!ok) {
            std::fprintf(stderr, "Error writing %s\n", archive);
            return give_up(afd);
        }
    }
    if (!out.flush() || ::close(afd) != 0) {
        std::fprintf(stderr, "Error writing %s\n", archive);
        return give_up(-1);
    }
    return 0;
}
