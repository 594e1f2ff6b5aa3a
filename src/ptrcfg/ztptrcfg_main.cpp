// ztptrcfg [AREA]
//
// Prints the printer configuration files of an install area (default: the
// current directory) as text: "shared/.asgn" and the suite-destination,
// spooler and count files of both suites, every field of every record.
// Exit status 0, 1 (usage, an area or file that cannot be read) or 2 (a
// file is damaged).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/toolinfo.h"
#include "printer/ptrdump.h"

namespace {

constexpr const char kHelp[] =
    "Usage:  ztptrcfg [AREA]\n"
    "Prints the printer configuration files of the install area AREA (default:\n"
    "the current directory) as text on standard output: shared/.asgn, then\n"
    "shared/.ptrdestg.ins, .ptr3g, .ptr1g and shared/.ptrdestc.ins, .ptr3c,\n"
    ".ptr1c; a file that is not there is said to be absent.\n"
    "  --help     this text\n"
    "  --version  the version, then this text\n"
    "\n"
    "Exit status:\n"
    "  0  printed\n"
    "  1  usage; the area or a file cannot be read\n"
    "  2  a file is damaged (what could be read is printed)\n"
    "See ztptrcfg(1).\n";

}  // namespace

int main(int argc, char** argv) {
    const int info = toolinfo::answer(argc, argv, "ztptrcfg", kHelp);
    if (info != toolinfo::kNotAsked) return info;
    if (argc > 2) {
        std::fputs("Usage:  ztptrcfg [AREA]\n", stderr);
        return 1;
    }
    const std::string area = argc == 2 ? argv[1] : "";
    struct stat st;
    if (!area.empty()) {
        if (::stat(area.c_str(), &st) != 0) {
            std::fprintf(stderr, "ztptrcfg: %s: %s\n", area.c_str(), std::strerror(errno));
            return 1;
        }
        if (!S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "ztptrcfg: %s: not a directory\n", area.c_str());
            return 1;
        }
    }
    const PtrAreaText text = FormatPrinterFiles(area);
    std::fputs(text.text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("ztptrcfg: standard output cannot be written\n", stderr);
        return 1;
    }
    if (text.unreadable) return 1;
    return text.damaged ? 2 : 0;
}
