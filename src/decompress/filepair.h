// The input and output files of one run of ztdecompress or ztcompress:
// stat and open them, pump the input through a codec into the output,
// close them and hand the input's permission bits on.  Every step that
// fails prints its message on standard output (unless quiet) and answers
// false; the caller then exits 1.
//
// The output is made through an OutputFile, so a link at the output name is
// replaced, never written through.  A device or FIFO named as the output
// (/dev/null, a pipe) is written where it stands.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "decompress/lzss.h"
#include "runtime/outfile.h"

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

    // Adds the owner's read bit to a regular input the process may not
    // read, when the file lacks it, until restore_input() (also called on
    // every exit, a fatal signal included).  A process that may read the
    // file anyway (root) changes nothing.
    void make_input_readable();
    void restore_input();

    // Opens the input "rb", then starts the output.  An output name that
    // leads to the input itself is refused like one that cannot be opened,
    // as it always was.  A new output is the owner's alone until it gets
    // the input's bits in close_output.  With remove_first what stands at
    // the output name is removed and the output made there at once (as
    // "wb" emptied it first: its room is free before the new bytes need
    // theirs); else the output replaces the name only when it is complete.
    // "Couldn't open the file: %s\n"
    bool open(bool remove_first);
    std::FILE* in() const { return in_; }
    OutputFile& out() { return out_; }

    // Closes the input.  "\nCouldn't close the file: %s\n"
    bool close_input();
    // Gives a new output the permission bits of a regular input, closes it
    // and puts it in place.  With keep_partial what was written is put in
    // place even after a failure (ztdecompress: what could be expanded
    // stays); else a failure leaves the output name as it was.
    // "\nCouldn't close the file: %s\n"
    bool close_output(bool keep_partial);
    // Puts what was written in place without a word (after a failure that
    // was reported already).
    void keep_output();

    // Drops the new output and removes a regular file or a link at the
    // output name (never what a link leads to, never a device): the input
    // was no compressed file, so no output of the run may remain.  No shell
    // is involved.
    void remove_output();
    // Drops the new output; the output name keeps what it had (a failed
    // run of the compressor leaves no file that would expand to part of
    // its input).
    void discard_output() { out_.discard(); }

    // Prints unless quiet.
    void say(const char* fmt, const char* name) const;

  private:
    bool close(std::FILE*& f, const char* name);

    const char* in_file_;
    const char* out_file_;
    bool quiet_;
    struct stat st_ {};
    std::FILE* in_ = nullptr;
    OutputFile out_;
    bool made_readable_ = false;
};

// A sink writing into the output.
class OutputSink : public lzss::Sink {
  public:
    explicit OutputSink(OutputFile& f) : f_(f) {}
    bool write(const unsigned char* p, std::size_t n) override { return f_.write(p, n) == 0; }

  private:
    OutputFile& f_;
};

// Larger pieces are read no faster; this keeps the memory small.
inline constexpr std::size_t kReadChunk = 64 * 1024;

// Reads `in` to its end in large chunks and feeds them to a streaming
// codec (lzss::Decoder or lzss::Encoder) writing into `out`.  False on a
// read error or a refused write.
template <class Codec>
bool transcode(std::FILE* in, OutputFile& out) {
    OutputSink sink(out);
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
    return codec.finish();
}

}  // namespace ztfile
