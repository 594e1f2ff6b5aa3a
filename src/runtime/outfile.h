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
// the final name.  A directory at the final name is refused (EISDIR) when
// the file is created.
//
// Permission bits: a regular file already at the final name lends its own
// bits to the new one (as writing over it would have kept them); else the
// new file is created with `mode` and the umask applies.  The owner is the
// process's.
//
// A temporary file is never left behind by the process: a dropped
// OutputFile removes it, and `remove_temps` (safe in a signal handler)
// removes every one still open when a signal ends the process.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "runtime/ztresult.h"

class OutputFile {
  public:
    // Flags of create_at and create.
    //
    // The new file gets `mode` (less the umask) even where a regular
    // file stands at the name: for a caller that gives the file its final
    // bits itself before commit.
    static constexpr unsigned kOwnBits = 1u << 0;
    // For tools that stream into the file they are told to write: a FIFO
    // or a device at the name is opened where it stands (an output of
    // /dev/null or a pipe), and so is a link that leads to the program's
    // own standard output or error (the caller chose where those go; the
    // descriptor is shared, not the link opened).  Nothing is renamed then
    // (in_place()).  Any other link is replaced as usual.
    static constexpr unsigned kInPlace = 1u << 1;
    // The temporary file is open for reading too (files that are read back
    // while they are made).
    static constexpr unsigned kReadWrite = 1u << 2;
    // For tools extracting many files, as tar does: the file is made at
    // its own name, exclusively and without following a link; something
    // other than a directory that stands there is removed first (a regular
    // file lends its bits as usual; with kInPlace a device or FIFO is
    // written where it stands instead).  No rename over an old file, which
    // on some file systems (ext4) costs a flush of the new data at once; but
    // a reader may see the file before it is complete, the name is missing
    // for a moment, and a failure does not bring the old file back (a
    // failed commit, a discard and a fatal signal remove the file made;
    // keep() leaves it).
    static constexpr unsigned kRemoveFirst = 1u << 3;

    OutputFile() = default;
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the file that will replace `name` in the open directory `dir`
    // (AT_FDCWD: the current directory; an O_PATH descriptor will do);
    // `name` has no slash.  0, or an I/O-layer code with error_number() set.
    ZtioResult create_at(int dir, const char* name, mode_t mode = 0666, unsigned flags = 0);
    // The same for a path: its directory part (followed as given) is
    // opened for the run of this file.
    ZtioResult create(const char* path, mode_t mode = 0666, unsigned flags = 0);

    bool is_open() const { return fd_ >= 0; }
    // Written where it stands: no temporary file, nothing to rename.
    bool in_place() const { return in_place_; }
    // Made at its own name (kRemoveFirst).
    bool made_at_name() const { return at_name_; }
    // The file being written: callers may write, fchmod or fstat it directly.
    int descriptor() const { return fd_; }

    // Writes all n bytes.  The first failure is kept: later writes do
    // nothing and `commit` answers it.
    ZtioResult write(const void* data, std::size_t n);
    // Records a failure the caller met while writing through descriptor().
    void fail(int err);

    // Closes the file and answers the first failure of writing or closing;
    // the final name is still untouched (for callers that put several
    // files in place only when all of them were written).
    ZtioResult close();
    // Closes the temporary file and renames it over the final name.  A
    // failed write, close or rename removes the temporary file and answers
    // the failure; the final name is then as it was.
    ZtioResult commit();
    // Like commit, but what was written is put in place even after a failed
    // write or close (for a tool whose partial output is meant to stay);
    // answers the first failure all the same.
    ZtioResult keep();
    // Closes and removes the temporary file; the final name keeps what it
    // had.  Nothing when no file was started.
    void discard();

    // errno of the first failure, 0 when there was none.
    int error_number() const { return errno_; }
    // The temporary name within its directory, empty when there is none.
    const std::string& temp_name() const { return temp_; }
    // The final name within its directory, and that directory, until the
    // file is put in place or dropped.
    const std::string& name() const { return name_; }
    int directory() const { return dir_; }

    // Removes every temporary file of the process that is not yet in place.
    // Only async-signal-safe calls: for the handler of a signal that ends
    // the process.
    static void remove_temps() noexcept;
    // For each signal that ends a process by default (hang-up, interrupt,
    // quit, termination, broken pipe, CPU and file-size limits) and is not
    // ignored or caught already: a handler that calls remove_temps() and
    // then lets the signal end the process as before.
    static void remove_temps_on_fatal_signals();

  private:
    ZtioResult failure(int err);
    ZtioResult put_in_place(bool even_after_failure);
    bool open_in_place(int dir, const char* name, const struct stat& st, unsigned flags);
    bool make_at_name(int access, mode_t mode);
    void release(bool drop_made);

    int dir_ = AT_FDCWD;
    int owned_dir_ = -1;  // the directory opened by create(), closed at the end
    int fd_ = -1;
    int slot_ = -1;  // in the table remove_temps() works through
    bool in_place_ = false;
    bool at_name_ = false;
    std::string name_;
    std::string temp_;
    int errno_ = 0;
    ZtioResult err_ = 0;
};

// Creates or replaces the file at `path` with the n bytes at `data` in one
// step, through an OutputFile.  0, or an I/O-layer code (errno left set).
ZtioResult ZtioReplaceFile(const char* path, const void* data, std::size_t n, mode_t mode = 0666);

// Opens the directory `path` (relative) beneath the open directory `base`
// without following a link in any of its components: an O_PATH descriptor
// the caller closes, or -1 with errno set (ELOOP: a component is a link;
// EXDEV: a ".." or an absolute path would leave `base`; ENOENT, ENOTDIR,
// EACCES as for any open).  The kernel resolves the whole path in one call
// where it can (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS); a
// kernel without that call gets one openat with O_NOFOLLOW per component.
int OpenDirBeneath(int base, const char* path);
// Makes OpenDirBeneath take the component-by-component way even where the
// kernel has openat2 (tests of that way).
void OpenDirBeneathByComponents(bool on);
