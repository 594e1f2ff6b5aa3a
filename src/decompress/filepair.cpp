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
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void guard_signals(const char* path, mode_t bits) {
    g_restore_path = path;
    g_restore_bits = bits;
    struct sigaction sa {};
    sa.sa_handler = restore_and_die;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        ::sigaction(kFatalSignals[i], &sa, &g_previous[i]);
}

void unguard_signals() {
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_restore_path = nullptr;
}

}  // namespace

OpenResult open_output(const char* path, int input_fd, mode_t create_mode, std::FILE** out,
                       bool* regular) {
    *out = nullptr;
    *regular = false;
    // Not O_TRUNC: the file is emptied only once it is known not to be the input.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, create_mode);
    if (fd < 0) return OpenResult::Failed;
    struct stat os {};
    struct stat is {};
    if (::fstat(fd, &os) != 0) {
        ::close(fd);
        return OpenResult::Failed;
    }
    if (input_fd >= 0 && ::fstat(input_fd, &is) == 0 && os.st_dev == is.st_dev &&
        os.st_ino == is.st_ino) {
        ::close(fd);
        return OpenResult::SameAsInput;
    }
    *regular = S_ISREG(os.st_mode);
    // A file that is empty already is not truncated: truncating it to zero
    // would mark it on some file systems for a flush of everything written
    // at close, which the new file of a run has no need of.
    if (*regular && os.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return OpenResult::Failed;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        ::close(fd);
        return OpenResult::Failed;
    }
    *out = f;
    return OpenResult::Ok;
}

FilePair::FilePair(const char* in_file, const char* out_file, bool quiet)
    : in_file_(in_file), out_file_(out_file), quiet_(quiet) {}

FilePair::~FilePair() {
    if (in_ != nullptr) std::fclose(in_);
    if (out_ != nullptr) std::fclose(out_);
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

bool FilePair::open() {
    in_ = std::fopen(in_file_, "rb");
    if (in_ == nullptr) {
        say("Couldn't open the file: %s\n", in_file_);
        return false;
    }
    // A new output is the owner's alone until it gets the input's bits at
    // the end: the expansion of a private file is never readable by others
    // while it is written.  (A pipe has no bits to hand on.)
    mode_t create_mode = input_regular() ? 0600 : 0666;
    if (open_output(out_file_, fileno(in_), create_mode, &out_, &out_regular_) != OpenResult::Ok) {
        say("Couldn't open the file: %s\n", out_file_);
        return false;
    }
    // The codecs read and write in large pieces of their own; the streams
    // pass each on in one call as it comes, rather than splitting it at
    // the end of a small buffer of their own (a write of the output that
    // starts at a multiple of its length is what file systems take best).
    std::setvbuf(in_, nullptr, _IONBF, 0);
    std::setvbuf(out_, nullptr, _IONBF, 0);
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

bool FilePair::close_output() {
    return close(out_, out_file_);
}

void FilePair::remove_output() {
    if (out_regular_) ::unlink(out_file_);
}

void FilePair::discard_output() {
    if (out_ != nullptr) std::fclose(out_);
    out_ = nullptr;
    remove_output();
}

void FilePair::hand_on_bits() {
    restore_input();
    if (out_regular_ && input_regular()) ::chmod(out_file_, permission_bits(st_.st_mode));
}

}  // namespace ztfile
