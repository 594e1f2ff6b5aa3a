// --help and --version of the file tools (ztdecompress, ztcompress, pakx,
// pakc, ztptrcfg).  Either is recognised only as the one and only argument:
// with any other argument the word is a file or member name as before
// (a member named "--help" is still extracted by `pakx archive --help`).
// Header only: the archive tools, which link nothing of the shared
// library, use it as well.
#pragma once

#include <cstdio>
#include <cstring>

#ifndef ZT_VERSION
#define ZT_VERSION "unknown"
#endif

namespace toolinfo {

inline constexpr int kNotAsked = -1;

// Prints the help text (for --version after a line with the program's
// name and version) on standard output when the command line asks for it,
// and answers the exit status: 0, or 1 when standard output could not take
// it.  kNotAsked otherwise.
inline int answer(int argc, char** argv, const char* program, const char* help) {
    if (argc != 2) return kNotAsked;
    bool version = std::strcmp(argv[1], "--version") == 0;
    if (!version && std::strcmp(argv[1], "--help") != 0) return kNotAsked;
    if (version) std::printf("%s %s\n", program, ZT_VERSION);
    std::fputs(help, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace toolinfo
