// pakx archive_file [-v] [filename...] [-r [orig_filename new_filename]...]
//
// Extracts members of an install archive: all of them, the named ones, or
// named ones under new names.  Exit status 0 when everything asked for was
// written, 99 when a named member was missing, 1 on an open failure, a
// damaged archive, an unsafe name (also one whose way passes through a
// link) or a failed write, 255 without memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/pak.h"
#include "runtime/outfile.h"
#include "runtime/toolinfo.h"

namespace {

constexpr const char kHelp[] =
    "Usage: pakx archive_file [-v] [filename...] [-r [orig_filename new_filename]...]\n"
    "Extracts every member of the install archive (no names given) or the\n"
    "named members, each into a file of its name; after -r the names come in\n"
    "pairs, the member and the file to write it to.  Messages go to standard\n"
    "error.\n"
    "  -v         list each file written and its size on standard output\n"
    "  -r         rename the members named after it\n"
    "  --help     this text (an archive of that name is given as ./--help)\n"
    "  --version  the version, then this text\n"
    "\n"
    "Exit status:\n"
    "  0    everything asked for was written\n"
    "  1    usage; the archive or an output cannot be opened; a damaged archive;\n"
    "       an unsafe name, or an output name leading through a link; a failed\n"
    "       read or write\n"
    "  99   a named member is not in the archive (the others are extracted)\n"
    "  255  out of memory\n"
    "See pakx(1).\n";

constexpr int kMissing = 99;
constexpr int kNoMemory = 255;
constexpr std::size_t kChunk = 256 * 1024;

const char* archive_name = nullptr;
struct stat archive_st {};
int exit_code = 0;

void fail() {
    exit_code = 1;
}
void missing() {
    if (exit_code == 0) exit_code = kMissing;
}

// Where the outputs are made.  A relative path without ".." lies beneath
// the current directory and is resolved there without following a link in
// any of its directories: the archive's own names, and the same kind of
// name on the command line.  An absolute path, or one with "..", can only
// come from the command line; it is the caller's own choice and its
// directories are taken as given.  Either way the file replaces whatever
// stands at its final name (a link there is replaced, never written
// through); only a name given on the command line may also be a device or
// a FIFO, written where it stands (/dev/null, a pipe).
class Outputs {
  public:
    Outputs() : base_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~Outputs() {
        if (dir_fd_ >= 0) ::close(dir_fd_);
        if (base_ >= 0) ::close(base_);
    }
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    enum class Open { Ok, Failed, IsArchive, ThroughLink };

    // Starts the file for `path`; never one that would replace the archive
    // (a link at the name is followed only to look).  What stands at the
    // name is removed first and the file made there, as tar does: no
    // rename over an old file, which on some file systems costs a flush.
    Open open(const char* path, bool from_command_line, OutputFile& out) {
        unsigned flags = OutputFile::kRemoveFirst | (from_command_line ? OutputFile::kInPlace : 0);
        struct stat st {};
        if (!pak::safe_name(path)) {
            if (::stat(path, &st) == 0 && is_archive(st)) return Open::IsArchive;
            return out.create(path, 0666, flags) == 0 ? Open::Ok : Open::Failed;
        }
        const char* slash = std::strrchr(path, '/');
        int dir = base_;
        const char* name = path;
        if (slash != nullptr) {
            dir = directory(std::string_view(path, static_cast<std::size_t>(slash - path)));
            if (dir < 0) return errno == ELOOP ? Open::ThroughLink : Open::Failed;
            name = slash + 1;
        }
        if (*name != '\0' && ::fstatat(dir, name, &st, 0) == 0 && is_archive(st))
            return Open::IsArchive;
        return out.create_at(dir, name, 0666, flags) == 0 ? Open::Ok : Open::Failed;
    }

  private:
    static bool is_archive(const struct stat& st) {
        return st.st_dev == archive_st.st_dev && st.st_ino == archive_st.st_ino;
    }

    // The directory of the last member that had one is kept open: members
    // of one directory mostly come together.
    int directory(std::string_view path) {
        if (dir_fd_ >= 0 && path == dir_path_) return dir_fd_;
        if (dir_fd_ >= 0) ::close(dir_fd_);
        dir_path_.assign(path);
        dir_fd_ = OpenDirBeneath(base_, dir_path_.c_str());
        if (dir_fd_ < 0) dir_path_.clear();
        return dir_fd_;
    }

    int base_;
    int dir_fd_ = -1;
    std::string dir_path_;
};

// A member's data into the file being made.
class OutputSink : public pak::Sink {
  public:
    explicit OutputSink(OutputFile& out) : out_(out) {}
    bool write(const unsigned char* p, std::size_t n) override { return out_.write(p, n) == 0; }

  private:
    OutputFile& out_;
};

[[noreturn]] void open_failed(const char* name, int archive_fd) {
    std::fprintf(stderr, "Error opening %s\n", name);
    std::fflush(stdout);
    ::close(archive_fd);
    std::_Exit(1);
}

void refuse_archive(const char* name) {
    std::fprintf(stderr, "Not writing %s: it is the archive %s\n", name, archive_name);
    fail();
}

void unsafe_name(const std::string& name, const char* why) {
    std::fprintf(stderr, "Unsafe name '%s' in archive %s: %snot extracted\n",
                 pak::printable(name).c_str(), archive_name, why);
    fail();
}

// A member's own name is reported as an unsafe name; a new name given
// after -r is the caller's path.
void through_link(const char* name, bool own_name) {
    if (own_name) {
        unsafe_name(name, "it leads through a link, ");
        return;
    }
    std::fprintf(stderr, "Not writing %s: it leads through a link\n", name);
    fail();
}

void damaged(pak::Status st, const std::string& member) {
    std::string m = pak::printable(member);
    switch (st) {
        case pak::Status::BadName:
            std::fprintf(stderr, "Damaged archive %s: a name line is too long\n", archive_name);
            break;
        case pak::Status::BadSize:
            std::fprintf(stderr, "Damaged archive %s: the size of %s is not a number\n",
                         archive_name, m.c_str());
            break;
        case pak::Status::Truncated:
            if (member.empty())
                std::fprintf(stderr, "Damaged archive %s: it ends inside a member\n", archive_name);
            else
                std::fprintf(stderr, "Damaged archive %s: %s is cut short\n", archive_name,
                             m.c_str());
            break;
        case pak::Status::ReadError:
            std::fprintf(stderr, "Error reading %s\n", archive_name);
            break;
        default:
            return;
    }
    fail();
}

void verbose_line(const char* name, std::uint64_t size) {
    std::printf("%s %llu\n", name, static_cast<unsigned long long>(size));
    std::fflush(stdout);  // keeps the list in step with messages on stderr
}

// Writes the member whose data is next in the reader and puts the file in
// place; what could be written stays, as it always did, and what failed is
// reported.  False when the archive cannot be read any further.
bool write_member(pak::Reader& rd, const pak::Header& h, OutputFile& out, const char* out_name) {
    OutputSink sink(out);
    pak::CopyResult res = rd.copy(h.size, sink);
    bool kept = out.keep() == 0;
    if (res.sink_failed || !kept) {
        std::fprintf(stderr, "Error writing %s\n", out_name);
        fail();
    }
    if (res.status != pak::Status::Ok) {
        damaged(res.status, h.name);
        return false;
    }
    return true;
}

void extract_all(pak::Reader& rd, bool verbose, int archive_fd) {
    Outputs outputs;
    OutputFile out;
    pak::Header h;
    for (;;) {
        pak::Status st = rd.next(h);
        if (st == pak::Status::End) return;
        if (st != pak::Status::Ok) {
            damaged(st, st == pak::Status::Truncated ? std::string() : h.name);
            return;
        }
        // The names come from the archive: never one that points outside
        // the directory tree being extracted into, nor one whose way there
        // passes through a link.
        using Open = Outputs::Open;
        Open o = Open::Failed;
        if (!pak::safe_name(h.name)) {
            unsafe_name(h.name, "");
        } else {
            o = outputs.open(h.name.c_str(), false, out);
            if (o == Open::Failed) open_failed(h.name.c_str(), archive_fd);
            if (o == Open::ThroughLink) through_link(h.name.c_str(), true);
            if (o == Open::IsArchive) refuse_archive(h.name.c_str());
        }
        if (o != Open::Ok) {
            if (rd.skip(h.size) != pak::Status::Ok) {
                damaged(pak::Status::Truncated, h.name);
                return;
            }
            continue;
        }
        if (verbose) verbose_line(h.name.c_str(), h.size);
        if (!write_member(rd, h, out, h.name.c_str())) return;
    }
}

struct Request {
    const char* member;
    const char* output;  // nullptr: a final orig name after -r without a new name
    bool verbose;
};

struct Found {
    bool found = false;
    pak::Header header;
};

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

void extract_named(pak::Reader& rd, const std::vector<Request>& reqs, int archive_fd) {
    // One pass over the headers finds the first member of each wanted name;
    // the data of the others is stepped over.
    std::unordered_map<std::string, Found, NameHash, std::equal_to<>> wanted;
    for (const Request& r : reqs)
        if (r.output != nullptr) wanted.emplace(r.member, Found{});
    std::size_t left = wanted.size();
    pak::Header h;
    while (left > 0) {
        pak::Status st = rd.next(h);
        if (st == pak::Status::End) break;
        if (st != pak::Status::Ok) {
            damaged(st, st == pak::Status::Truncated ? std::string() : h.name);
            break;
        }
        auto it = wanted.find(std::string_view(h.name));
        bool take = it != wanted.end() && !it->second.found;
        if (take) {
            it->second.found = true;
            it->second.header = h;
            --left;
        }
        if (rd.skip(h.size) != pak::Status::Ok) {
            // A wanted member cut short is reported when it is written.
            if (!take) damaged(pak::Status::Truncated, h.name);
            break;
        }
    }

    Outputs outputs;
    OutputFile out;
    for (const Request& r : reqs) {
        if (r.output == nullptr) open_failed(r.member, archive_fd);
        using Open = Outputs::Open;
        Open o = outputs.open(r.output, true, out);
        if (o == Open::Failed) open_failed(r.output, archive_fd);
        if (o == Open::ThroughLink) {
            through_link(r.output, r.output == r.member);
            continue;
        }
        if (o == Open::IsArchive) {
            refuse_archive(r.output);
            continue;
        }
        const Found& f = wanted.find(std::string_view(r.member))->second;
        if (!f.found) {
            missing();
            std::fprintf(stderr, "\aCouldn't find %s in archive\n", r.member);
            // No file of the name is left: one there is removed (a link
            // itself, never what it leads to; never a device).
            struct stat st {};
            if (!out.in_place() &&
                ::fstatat(out.directory(), out.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
                ::unlinkat(out.directory(), out.name().c_str(), 0);
            out.discard();
            continue;
        }
        if (r.verbose) verbose_line(r.output, f.header.size);
        if (rd.seek(f.header.data_offset) != pak::Status::Ok) {
            out.discard();
            damaged(pak::Status::ReadError, f.header.name);
            continue;
        }
        write_member(rd, f.header, out, r.output);
    }
}

int run(int argc, char** argv) {
    int info = toolinfo::answer(argc, argv, "pakx", kHelp);
    if (info != toolinfo::kNotAsked) return info;
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s archive_file [-v] [filename...] [-r [orig_filename "
                     "new_filename]...]\n",
                     argv[0]);
        return 1;
    }
    // A temporary file is not left behind when a signal ends the run.
    OutputFile::remove_temps_on_fatal_signals();
#ifdef ZT_TEST_DIRS_BY_COMPONENTS
    // (a build for tests: the directory walk of kernels without openat2)
    OpenDirBeneathByComponents(true);
#endif
    archive_name = argv[1];
    int afd = ::open(archive_name, O_RDONLY | O_CLOEXEC);
    if (afd < 0 || ::fstat(afd, &archive_st) != 0) {
        std::fprintf(stderr, "Error opening %s\n", archive_name);
        return 1;
    }

    bool rename_mode = false, verbose = false, names_given = false;
    std::vector<Request> reqs;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0) {
            rename_mode = true;
        } else if (std::strcmp(argv[i], "-v") == 0) {
            verbose = true;
        } else {
            names_given = true;
            if (!rename_mode) {
                reqs.push_back({argv[i], argv[i], verbose});
            } else {
                // The new name is the next argument, whatever it is.
                reqs.push_back({argv[i], i + 1 < argc ? argv[i + 1] : nullptr, verbose});
                ++i;
            }
        }
    }

    // Named members are copied after one pass over the headers, by going
    // back to their data: a pipe cannot do that, so it is refused before
    // any output is made rather than failing half way.
    if (!reqs.empty() && ::lseek(afd, 0, SEEK_CUR) < 0) {
        std::fprintf(stderr, "Error reading %s: named members need a seekable archive\n",
                     archive_name);
        ::close(afd);
        return 1;
    }
    pak::FdSource src(afd);
    pak::Reader rd(src, kChunk);
    if (!names_given && !rename_mode)
        extract_all(rd, verbose, afd);
    else
        extract_named(rd, reqs, afd);
    ::close(afd);
    return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        return kNoMemory;
    }
}
