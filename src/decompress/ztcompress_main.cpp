// ztcompress [-s] infile outfile
//
// Writes the compressed install file that ztdecompress expands back into
// infile: the 16-byte header, then the LZSS stream.  The output gets the
// input's permission bits.  Exit status 0 on success, 1 on any failure.
// Messages go to standard output; -s keeps all but the usage line quiet.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "decompress/filemode.h"
#include "decompress/lzss.h"
#include "text/wstr.h"

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;
bool silent_mode = false;

class FileSink : public lzss::Sink {
  public:
    explicit FileSink(std::FILE* f) : f_(f) {}
    bool write(const unsigned char* p, std::size_t n) override {
        return std::fwrite(p, 1, n, f_) == n;
    }

  private:
    std::FILE* f_;
};

__attribute__((format(printf, 1, 2))) void say(const char* fmt, ...);

void say(const char* fmt, ...) {
    if (silent_mode) return;
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
}

bool encode(std::FILE* in, std::FILE* out) {
    if (std::fwrite(lzss::ztprefix, 1, lzss::kHeaderSize, out) != lzss::kHeaderSize) return false;
    FileSink sink(out);
    lzss::Encoder enc(sink);
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kReadChunk]);
    for (;;) {
        std::size_t n = std::fread(buf.get(), 1, kReadChunk, in);
        if (n > 0 && !enc.feed(buf.get(), n)) return false;
        if (n < kReadChunk) {
            if (std::ferror(in)) return false;
            break;
        }
    }
    return enc.finish() && std::fflush(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    silent_mode = argc > 1 && wstrcmp(argv[1], "-s") == 0;
    int first = silent_mode ? 2 : 1;
    if (argc - first < 2) {
        std::printf("Usage:  ztcompress [-s] infile outfile\n");
        return 1;
    }
    const char* in_file = argv[first];
    const char* out_file = argv[first + 1];

    struct stat st {};
    if (::stat(in_file, &st) != 0) {
        say("Couldn't stat file: %s\n", in_file);
        return 1;
    }
    mode_t bits = ztfile::permission_bits(st.st_mode);
    std::FILE* infile = std::fopen(in_file, "rb");
    if (infile == nullptr) {
        say("Couldn't open the file: %s\n", in_file);
        return 1;
    }
    std::FILE* outfile = nullptr;
    bool out_regular = false;
    if (ztfile::open_output(out_file, fileno(infile), &outfile, &out_regular) !=
        ztfile::OpenResult::Ok) {
        say("Couldn't open the file: %s\n", out_file);
        return 1;
    }
    if (!encode(infile, outfile)) {
        say("\nCompression of file: %s was NOT SUCCESSFUL\n", in_file);
        return 1;
    }
    if (std::fclose(infile) != 0) {
        say("\nCouldn't close the file: %s\n", in_file);
        return 1;
    }
    if (std::fclose(outfile) != 0) {
        say("\nCouldn't close the file: %s\n", out_file);
        return 1;
    }
    if (out_regular) ::chmod(out_file, bits);
    return 0;
}
