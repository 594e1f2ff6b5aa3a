// The one way the programs create or replace a file they write.
//
// The bytes go to a new file under a fresh temporary name in the directory
// of the final name, made with exclusive creation and without following a
// link (whatever stands at a name is never opened for writing).  `commit`
// renames it over the final name: a symbolic link there is replaced by the
// new file, never written through, and the link's target keeps its bytes;
// a hard link elsewhere to the old file keeps the old bytes too.  Until
// `commit` succeeds the final name keeps what it had, so a failure (a full
// disk, a failed close) never leaves a half-written or emptied file behind
// the final name.
//
// Permission bits: a regular file already at the final name lends its own
// bits to the new one (as writing over it would have kept them); else the
// new file is created with `mode` and the umask applies.  The owner is the
// process's.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "runtime/ztresult.h"

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the file that will replace `name` in the open directory `dir`
    // (AT_FDCWD: the current directory); `name` has no slash.  0, or an
    // I/O-layer code with error_number() set.
    ZtioResult create_at(int dir, const char* name, mode_t mode = 0666);
    // The same for a path: its directory part (followed as given) is
    // opened for the run of this file.
    ZtioResult create(const char* path, mode_t mode = 0666);

    bool is_open() const { return fd_ >= 0; }
    // The temporary file: callers may write, fchmod or fstat it directly.
    int descriptor() const { return fd_; }

    // Writes all n bytes.  The first failure is kept: later writes do
    // nothing and `commit` answers it.
    ZtioResult write(const void* data, std::size_t n);
    // Records a failure the caller met while writing through descriptor().
    void fail(int err);

    // Closes the temporary file and renames it over the final name.  A
    // failed write, close or rename removes the temporary file and answers
    // the failure; the final name is then as it was.
    ZtioResult commit();
    // Closes and removes the temporary file; the final name keeps what it
    // had.  Nothing when no file is open.
    void discard();

    // errno of the first failure, 0 when there was none.
    int error_number() const { return errno_; }
    // The temporary name within its directory (for the record of a signal
    // handler that must remove it), empty when no file is open.
    const std::string& temp_name() const { return temp_; }
    int directory() const { return dir_; }

  private:
    ZtioResult failure(int err);

    int dir_ = AT_FDCWD;
    int owned_dir_ = -1;  // the directory opened by create(), closed at the end
    int fd_ = -1;
    std::string name_;
    std::string temp_;
    int errno_ = 0;
    ZtioResult err_ = 0;
};

// Creates or replaces the file at `path` with the n bytes at `data` in one
// step, through an OutputFile.  0, or an I/O-layer code (errno left set).
ZtioResult ZtioReplaceFile(const char* path, const void* data, std::size_t n, mode_t mode = 0666);
