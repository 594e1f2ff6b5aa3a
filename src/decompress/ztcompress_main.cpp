// ztcompress [-s] infile outfile
//
// Writes the compressed install file that ztdecompress expands back into
// infile: the 16-byte header, then the LZSS stream.  The output gets the
// input's permission bits.  Exit status 0 on success, 1 on any failure.
// Messages go to standard output; -s keeps all but the usage line quiet.
// A run that fails leaves no output behind.
#include <cstdio>

#include "decompress/filepair.h"
#include "decompress/lzss.h"
#include "runtime/outfile.h"
#include "runtime/toolinfo.h"
#include "text/wstr.h"

namespace {

constexpr const char kHelp[] =
    "Usage:  ztcompress [-s] infile outfile\n"
    "Writes to outfile the compressed install file that ztdecompress expands\n"
    "back into infile; outfile gets the permission bits of infile.  outfile\n"
    "is made under a temporary name and renamed into place: a link at its\n"
    "name is replaced, never written through.  Messages go to standard output.\n"
    "  -s         first argument only: no message but the usage line\n"
    "  --help     this text\n"
    "  --version  the version, then this text\n"
    "\n"
    "Exit status:\n"
    "  0  written\n"
    "  1  usage, or any failure (no partial outfile is left; a file of its\n"
    "     name keeps what it held)\n"
    "See ztcompress(1).\n";

}  // namespace

int main(int argc, char** argv) {
    int info = toolinfo::answer(argc, argv, "ztcompress", kHelp);
    if (info != toolinfo::kNotAsked) return info;
    bool silent_mode = argc > 1 && wstrcmp(argv[1], "-s") == 0;
    int first = silent_mode ? 2 : 1;
    if (argc - first < 2) {
        std::printf("Usage:  ztcompress [-s] infile outfile\n");
        return 1;
    }
    const char* in_file = argv[first];
    const char* out_file = argv[first + 1];

    OutputFile::remove_temps_on_fatal_signals();
    ztfile::FilePair files(in_file, out_file, silent_mode);
    if (!files.stat_input() || !files.open(false)) return 1;
    bool ok = files.out().write(lzss::ztprefix, lzss::kHeaderSize) == 0 &&
              ztfile::transcode<lzss::Encoder>(files.in(), files.out());
    if (!ok) {
        files.say("\nCompression of file: %s was NOT SUCCESSFUL\n", in_file);
        files.discard_output();
        return 1;
    }
    // (a failure leaves no output: the destructor drops it)
    if (!files.close_input() || !files.close_output(false)) return 1;
    return 0;
}
