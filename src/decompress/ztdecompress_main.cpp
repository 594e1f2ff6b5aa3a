// ztdecompress [-s] infile outfile
//
// Expands one compressed install file.  Exit status 0 on success (or an
// empty input), 2 when the input is not a compressed file, 1 otherwise.
// Messages go to standard output.
#include <cstdio>

#include "decompress/filepair.h"
#include "decompress/lzss.h"
#include "runtime/outfile.h"
#include "runtime/toolinfo.h"
#include "text/wstr.h"

namespace {

constexpr const char kHelp[] =
    "Usage:  ztdecompress [-s] infile outfile\n"
    "Expands the compressed install file infile into outfile, which gets the\n"
    "permission bits of infile.  outfile is made anew: a file or link of that\n"
    "name is removed first, never written through (a device or FIFO is\n"
    "written where it stands).  Messages go to standard output.\n"
    "  -s         first argument only: say nothing when infile is not a\n"
    "             compressed file\n"
    "  --help     this text\n"
    "  --version  the version, then this text\n"
    "\n"
    "Exit status:\n"
    "  0  expanded, or infile is empty (then no outfile is made)\n"
    "  1  usage; a file that cannot be found, opened, read, written or closed\n"
    "  2  infile is not a compressed file (outfile is removed)\n"
    "See ztdecompress(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int info = toolinfo::answer(argc, argv, "ztdecompress", kHelp);
    if (info != toolinfo::kNotAsked) return info;
    bool silent_mode = argc > 1 && wstrcmp(argv[1], "-s") == 0;
    int first = silent_mode ? 2 : 1;
    if (argc - first < 2) {
        std::printf("Usage:  ztdecompress infile outfile\n");
        return 1;
    }
    // Names are used as given, whatever their length.
    const char* in_file = argv[first];
    const char* out_file = argv[first + 1];

    // A temporary output is not left behind when a signal ends the run.
    OutputFile::remove_temps_on_fatal_signals();
    ztfile::FilePair files(in_file, out_file, false);
    if (!files.stat_input()) return 1;
    // An empty file is done with; a pipe tells no size and is read.
    if (files.input_regular() && files.input_size() == 0) return 0;
    // The input may lack its owner's read bit; it is lent for the run
    // (never a write bit) and the file's own bits come back on every exit.
    files.make_input_readable();
    // What stands at the output name is removed first, as emptying it
    // always did: a new expansion needs no room beside an old one.
    if (!files.open(true)) return 1;

    unsigned char header[lzss::kHeaderSize];
    std::size_t got = std::fread(header, 1, sizeof header, files.in());
    lzss::HeaderCheck check = lzss::check_header(header, got);
    if (check != lzss::HeaderCheck::Ok) {
        if (check == lzss::HeaderCheck::Unreadable)
            std::printf("\nCouldn't read from the file: %s. NOT SUCCESSFUL\n", in_file);
        else if (!silent_mode)
            std::printf("\nThe file '%s' is not a ZT Compressed file.\n", in_file);
        files.restore_input();
        files.remove_output();
        return static_cast<int>(check);
    }

    if (!ztfile::transcode<lzss::Decoder>(files.in(), files.out())) {
        std::printf("\nDecompression of file: %s was NOT SUCCESSFUL\n", in_file);
        files.keep_output();  // what could be expanded stays
        return 1;
    }
    // A failed close keeps what was written, as a failed expansion does.
    if (!files.close_input()) {
        files.keep_output();
        return 1;
    }
    if (!files.close_output(true)) return 1;
    files.restore_input();
    return 0;
}
