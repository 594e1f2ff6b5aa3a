// Opening files for the compressed-file tools without surprises: the output
// is never the input itself, and the input is made readable for the run
// without being made writable.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>

namespace ztfile {

// The permission bits a file hands on to its output.
inline mode_t permission_bits(mode_t mode) {
    return mode & 07777;
}

// The mode that lets the owner read the file: the owner's read bit added,
// nothing else.  Equal to `bits` when it is already there.
inline mode_t readable_bits(mode_t bits) {
    return bits | S_IRUSR;
}

// Gives a file the owner's read bit for as long as it lives, and its own
// bits back in restore() (or at destruction).  A file that is already
// readable by its owner is never touched.
class ReadableDuringRun {
  public:
    ReadableDuringRun(const char* path, mode_t bits);
    ~ReadableDuringRun() { restore(); }
    ReadableDuringRun(const ReadableDuringRun&) = delete;
    ReadableDuringRun& operator=(const ReadableDuringRun&) = delete;
    void restore();

  private:
    const char* path_;
    mode_t bits_;
    bool changed_ = false;
};

enum class OpenResult { Ok, Failed, SameAsInput };

// Opens `path` for writing as fopen's "wb" does (created with 0666 less the
// umask, or emptied), unless it is the file open as `input_fd` (same device
// and inode), which is then left as it is.  `regular` tells whether the
// output is a regular file (only those get permission bits later).
OpenResult open_output(const char* path, int input_fd, std::FILE** out, bool* regular);

}  // namespace ztfile
