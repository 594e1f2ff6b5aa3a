// The input and output files of one run of ztdecompress or ztcompress:
// stat and open them, pump the input through a codec into the output,
// close them and hand the input's permission bits on.  Every step that
// fails prints its message on standard output (unless quiet) and answers
// false; the caller then exits 1.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "decompress/lzss.h"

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

enum class OpenResult { Ok, Failed, SameAsInput };

// Opens `path` for writing as fopen's "wb" does (created with `create_mode`
// less the umask, or emptied), unless it is the file open as `input_fd`
// (same device and inode), which is then left as it is.  `regular` tells
// whether the output is a regular file (only those are ever removed or
// chmod'ed).
OpenResult open_output(const char* path, int input_fd, mode_t create_mode, std::FILE** out,
                       bool* regular);

class FilePair {
  public:
    FilePair(const char* in_file, const char* out_file, bool quiet);
    // Closes what is still open and gives the input its own bits back.
    ~FilePair();
    FilePair(const FilePair&) = delete;
    FilePair& operator=(const FilePair&) = delete;

    // "Couldn't stat file: %s\n"
    bool stat_input();
    std::uint64_t input_size() const { return static_cast<std::uint64_t>(st_.st_size); }
    // A pipe or a device tells no size and has no bits to hand on.
    bool input_regular() const { return S_ISREG(st_.st_mode); }

    // Adds the owner's read bit to a regular input, when it lacks it, until
    // restore_input() (also called on every exit, a fatal signal included).
    void make_input_readable();
    void restore_input();

    // Opens the input "rb", then the output "wb".  An output that is the
    // input itself is refused like one that cannot be opened: emptying it
    // would destroy the data about to be read.  "Couldn't open the file: %s\n"
    bool open();
    std::FILE* in() const { return in_; }
    std::FILE* out() const { return out_; }

    // Closes the input, then the output.  "\nCouldn't close the file: %s\n"
    bool close_input();
    bool close_output();

    // Removes the output (after close_output), if it is a regular file this
    // run created or emptied.  No shell is involved.
    void remove_output();
    // Closes and removes the output without a word (a failed run of the
    // compressor leaves no file that would expand to part of its input).
    void discard_output();

    // Gives the input back its own bits and the output the bits of a
    // regular input.
    void hand_on_bits();

    // Prints unless quiet.
    void say(const char* fmt, const char* name) const;

  private:
    bool close(std::FILE*& f, const char* name);

    const char* in_file_;
    const char* out_file_;
    bool quiet_;
    struct stat st_ {};
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    bool out_regular_ = false;
    bool made_readable_ = false;
};

// A sink writing into a stream.
class FileSink : public lzss::Sink {
  public:
    explicit FileSink(std::FILE* f) : f_(f) {}
    bool write(const unsigned char* p, std::size_t n) override {
        return std::fwrite(p, 1, n, f_) == n;
    }

  private:
    std::FILE* f_;
};

// Larger pieces are read no faster; this keeps the memory small.
inline constexpr std::size_t kReadChunk = 64 * 1024;

// Reads `in` to its end in large chunks and feeds them to a streaming
// codec (lzss::Decoder or lzss::Encoder) writing into `out`.  False on a
// read error or a refused write; a write the disk could not take may only
// show on the final flush, which is checked too.
template <class Codec>
bool transcode(std::FILE* in, std::FILE* out) {
    FileSink sink(out);
    Codec codec(sink);
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kReadChunk]);
    for (;;) {
        std::size_t n = std::fread(buf.get(), 1, kReadChunk, in);
        if (n > 0 && !codec.feed(buf.get(), n)) return false;
        if (n < kReadChunk) {
            if (std::ferror(in)) return false;
            break;
        }
    }
    return codec.finish() && std::fflush(out) == 0;
}

}  // namespace ztfile
