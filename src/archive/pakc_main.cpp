// pakc archive_file file...
//
// Writes an install archive holding the named files, in order, each under
// the name given on the command line.  Exit status 0 on success, 1 on any
// failure (a file of the archive's name then keeps what it held).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "archive/pak.h"
#include "runtime/outfile.h"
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
    "  1  usage, or any failure (no partial archive is left; a file of its\n"
    "     name keeps what it held)\n"
    "See pakc(1).\n";

constexpr std::size_t kChunk = 256 * 1024;

// Output is gathered here so that small members cost few system calls.
class Out {
  public:
    explicit Out(OutputFile& f) : f_(f), buf_(new unsigned char[kChunk]) {}
    bool put(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        if (len_ + n > kChunk) {
            if (!flush()) return false;
            if (n >= kChunk) return f_.write(b, n) == 0;
        }
        std::memcpy(buf_.get() + len_, b, n);
        len_ += n;
        return true;
    }
    bool flush() {
        bool ok = f_.write(buf_.get(), len_) == 0;
        len_ = 0;
        return ok;
    }

  private:
    OutputFile& f_;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t len_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int info = toolinfo::answer(argc, argv, "pakc", kHelp);
    if (info != toolinfo::kNotAsked) return info;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s archive_file file...\n", argv[0]);
        return 1;
    }
    const char* archive = argv[1];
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
    // The archive is made under a temporary name and put in place at the
    // end: a failed run leaves whatever had the name as it was, and a link
    // at the name is replaced, never written through.  A device (a pipe,
    // /dev/null) named as the archive is written where it stands.
    OutputFile::remove_temps_on_fatal_signals();
    OutputFile file;
    if (file.create(archive, 0666, OutputFile::kInPlace) != 0) {
        std::fprintf(stderr, "Error opening %s\n", archive);
        return 1;
    }
    // No file to be stored may be the archive (the one at the name, or the
    // device written to): a command line that stores the archive it
    // replaces is a mistake.
    struct stat ast {};
    bool have_archive =
        file.in_place() ? ::fstat(file.descriptor(), &ast) == 0 : ::stat(archive, &ast) == 0;
    auto is_archive = [&](const struct stat& st) {
        return have_archive && st.st_dev == ast.st_dev && st.st_ino == ast.st_ino;
    };
    for (int i = 2; i < argc; ++i) {
        struct stat st {};
        if (::stat(argv[i], &st) == 0 && is_archive(st)) {
            std::fprintf(stderr, "%s: %s is the archive itself\n", argv[0], argv[i]);
            return 1;
        }
    }
    Out out(file);
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kChunk]);
    for (int i = 2; i < argc; ++i) {
        const char* name = argv[i];
        int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            std::fprintf(stderr, "Error opening %s\n", name);
            if (fd >= 0) ::close(fd);
            return 1;
        }
        if (!S_ISREG(st.st_mode) || is_archive(st)) {
            std::fprintf(stderr, "%s: %s is not a regular file that can be stored\n", argv[0],
                         name);
            ::close(fd);
            return 1;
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
                return 1;
            }
            ok = out.put(buf.get(), static_cast<std::size_t>(r));
            left -= static_cast<std::uint64_t>(r);
        }
        ::close(fd);
        if (!ok) {
            std::fprintf(stderr, "Error writing %s\n", archive);
            return 1;
        }
    }
    if (!out.flush() || file.commit() != 0) {
        std::fprintf(stderr, "Error writing %s\n", archive);
        return 1;
    }
    return 0;
}
