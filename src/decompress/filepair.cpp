#include "decompress/filepair.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace ztfile {

namespace {

// While the input holds a read bit it did not have, a signal that ends the
// process puts its own bits back first.  Only async-signal-safe calls.
const char* volatile g_restore_path = nullptr;
volatile mode_t g_restore_bits = 0;
constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};
struct sigaction g_previous[sizeof kFatalSignals / sizeof kFatalSignals[0]];

extern "C" void restore_and_die(int sig) {
    if (g_restore_path != nullptr) ::chmod(g_restore_path, g_restore_bits);
    OutputFile::remove_temps();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// A signal the caller ignores stays ignored.
void guard_signals(const char* path, mode_t bits) {
    g_restore_path = path;
    g_restore_bits = bits;
    struct sigaction sa {};
    sa.sa_handler = restore_and_die;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
        ::sigaction(kFatalSignals[i], nullptr, &g_previous[i]);
        if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kFatalSignals[i], &sa, nullptr);
    }
}

void unguard_signals() {
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_restore_path = nullptr;
}

}  // namespace

FilePair::FilePair(const char* in_file, const char* out_file, bool quiet)
    : in_file_(in_file), out_file_(out_file), quiet_(quiet) {}

FilePair::~FilePair() {
    if (in_ != nullptr) std::fclose(in_);
    out_.discard();
    restore_input();
}

void FilePair::say(const char* fmt, const char* name) const {
    if (!quiet_) std::printf(fmt, name);
}

bool FilePair::stat_input() {
    if (::stat(in_file_, &st_) == 0) return true;
    say("Couldn't stat file: %s\n", in_file_);
    return false;
}

void FilePair::make_input_readable() {
    mode_t bits = permission_bits(st_.st_mode);
    if (!input_regular() || readable_bits(bits) == bits) return;
    if (::faccessat(AT_FDCWD, in_file_, R_OK, AT_EACCESS) == 0) return;
    guard_signals(in_file_, bits);
    made_readable_ = ::chmod(in_file_, readable_bits(bits)) == 0;
    if (!made_readable_) unguard_signals();
}

void FilePair::restore_input() {
    if (!made_readable_) return;
    ::chmod(in_file_, permission_bits(st_.st_mode));
    made_readable_ = false;
    unguard_signals();
}

bool FilePair::open(bool remove_first) {
    in_ = std::fopen(in_file_, "rb");
    if (in_ == nullptr) {
        say("Couldn't open the file: %s\n", in_file_);
        return false;
    }
    // The output name must not lead to the input, by any name: replacing
    // it would lose the file being read.
    struct stat os {};
    struct stat is {};
    bool is_input = ::stat(out_file_, &os) == 0 && ::fstat(fileno(in_), &is) == 0 &&
                    os.st_dev == is.st_dev && os.st_ino == is.st_ino;
    // A new output is the owner's alone until it gets the input's bits at
    // the end: the expansion of a private file is never readable by others
    // while it is written.  (A pipe has no bits to hand on: the output is
    // made as "wb" would make it.)
    unsigned flags = OutputFile::kInPlace | (input_regular() ? OutputFile::kOwnBits : 0) |
                     (remove_first ? OutputFile::kRemoveFirst : 0);
    if (is_input || out_.create(out_file_, input_regular() ? 0600 : 0666, flags) != 0) {
        say("Couldn't open the file: %s\n", out_file_);
        return false;
    }
    // The codecs read in large pieces of their own; the stream passes each
    // on in one call as it comes (the output is written in the codecs'
    // pieces, a write of the output starting at a multiple of its length
    // being what file systems take best).
    std::setvbuf(in_, nullptr, _IONBF, 0);
    return true;
}

bool FilePair::close(std::FILE*& f, const char* name) {
    int rc = std::fclose(f);
    f = nullptr;
    if (rc == 0) return true;
    say("\nCouldn't close the file: %s\n", name);
    return false;
}

bool FilePair::close_input() {
    return close(in_, in_file_);
}

bool FilePair::close_output(bool keep_partial) {
    if (!out_.in_place() && input_regular())
        ::fchmod(out_.descriptor(), permission_bits(st_.st_mode));
    if ((keep_partial ? out_.keep() : out_.commit()) == 0) return true;
    say("\nCouldn't close the file: %s\n", out_file_);
    return false;
}

void FilePair::keep_output() {
    out_.keep();
}

void FilePair::remove_output() {
    if (out_.in_place() || out_.made_at_name()) {
        out_.discard();  // (a file made at the name goes with it)
        return;
    }
    struct stat st {};
    int dir = out_.directory();
    std::string name = out_.name();
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        ::unlinkat(dir, name.c_str(), 0);
    out_.discard();
}

}  // namespace ztfile
