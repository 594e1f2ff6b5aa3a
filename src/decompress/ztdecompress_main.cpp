// ztdecompress [-s] infile outfile
//
// Expands one compressed install file.  Exit status 0 on success (or an
// empty input), 2 when the input is not a compressed file, 1 otherwise.
// Messages go to standard output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "decompress/filemode.h"
#include "decompress/lzss.h"
#include "text/wstr.h"

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

class FileSink : public lzss::Sink {
  public:
    explicit FileSink(std::FILE* f) : f_(f) {}
    bool write(const unsigned char* p, std::size_t n) override {
        return std::fwrite(p, 1, n, f_) == n;
    }

  private:
    std::FILE* f_;
};

// Expands the stream that follows the header.  A read error or a refused
// write is a failure; the end of the input, wherever it falls, is not.
bool decode(std::FILE* in, std::FILE* out) {
    FileSink sink(out);
    lzss::Decoder dec(sink);
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kReadChunk]);
    for (;;) {
        std::size_t n = std::fread(buf.get(), 1, kReadChunk, in);
        if (n > 0 && !dec.feed(buf.get(), n)) return false;
        if (n < kReadChunk) {
            if (std::ferror(in)) return false;
            break;
        }
    }
    // A write the disk could not take may only show on the last flush.
    return dec.finish() && std::fflush(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool silent_mode = argc > 1 && wstrcmp(argv[1], "-s") == 0;
    int first = silent_mode ? 2 : 1;
    if (argc - first < 2) {
        std::printf("Usage:  ztdecompress infile outfile\n");
        return 1;
    }
    // Names are used as given, whatever their length.
    const char* in_file = argv[first];
    const char* out_file = argv[first + 1];

    struct stat st {};
    if (::stat(in_file, &st) != 0) {
        std::printf("Couldn't stat file: %s\n", in_file);
        return 1;
    }
    if (st.st_size == 0) return 0;

    mode_t bits = ztfile::permission_bits(st.st_mode);
    ztfile::ReadableDuringRun readable(in_file, bits);

    std::FILE* infile = std::fopen(in_file, "rb");
    if (infile == nullptr) {
        std::printf("Couldn't open the file: %s\n", in_file);
        return 1;
    }
    std::FILE* outfile = nullptr;
    bool out_regular = false;
    // An output that is the input itself is refused like one that cannot be
    // opened: emptying it would destroy the data about to be read.
    if (ztfile::open_output(out_file, fileno(infile), &outfile, &out_regular) !=
        ztfile::OpenResult::Ok) {
        std::printf("Couldn't open the file: %s\n", out_file);
        return 1;
    }

    unsigned char header[lzss::kHeaderSize];
    std::size_t got = std::fread(header, 1, sizeof header, infile);
    lzss::HeaderCheck check = lzss::check_header(header, got);
    if (check != lzss::HeaderCheck::Ok) {
        if (check == lzss::HeaderCheck::Unreadable)
            std::printf("\nCouldn't read from the file: %s. NOT SUCCESSFUL\n", in_file);
        else if (!silent_mode)
            std::printf("\nThe file '%s' is not a ZT Compressed file.\n", in_file);
        readable.restore();
        if (std::fclose(outfile) != 0) {
            std::printf("\nCouldn't close the file: %s\n", out_file);
            return 1;
        }
        // Only a regular file this run created or emptied is removed.
        if (out_regular) ::unlink(out_file);
        return static_cast<int>(check);
    }

    if (!decode(infile, outfile)) {
        std::printf("\nDecompression of file: %s was NOT SUCCESSFUL\n", in_file);
        return 1;  // the partial output stays; `readable` restores the input
    }

    if (std::fclose(infile) != 0) {
        std::printf("\nCouldn't close the file: %s\n", in_file);
        return 1;
    }
    if (std::fclose(outfile) != 0) {
        std::printf("\nCouldn't close the file: %s\n", out_file);
        return 1;
    }
    readable.restore();
    if (out_regular) ::chmod(out_file, bits);
    return 0;
}
