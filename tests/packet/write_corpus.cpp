// Writes the seed corpora of the packet fuzz targets into DIR/packet_file
// and DIR/legacy_scan:
//     build/bin/packet_corpus fuzz/corpus
// Packet files are made with the system's own functions, 5.x files with
// the test writer.  The first byte of each seed is the fuzz targets' mode
// byte (see fuzz/packet_file.cpp and fuzz/legacy_scan.cpp).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "packet_fixture.h"

namespace {

bool seed(const std::string& dir, const char* name, unsigned char mode, const std::string& bytes) {
    ::mkdir(dir.c_str(), 0777);
    put_file(dir + "/" + name, std::string(1, static_cast<char>(mode)) + bytes);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: packet_corpus DIR\n");
        return 2;
    }
    const std::string top = argv[1];
    TempTree t;
    std::string children(6, '\0');
    set16(children, 0, 2);
    set16(children, 2, 1);
    set16(children, 4, 3);
    const std::vector<PacketSpec> packets = {
        {0, 1, 0, pattern(40, 1)}, {0, 2, 0x08, "keep"}, {3, 3, 0, ""}, {5, 9, 0x01, children}};
    const std::string pf = top + "/packet_file";
    if (make_packet_file(t.path("plain"), packets) ||
        make_packet_file(t.path("enc"), packets, "fuzz password")) {
        std::fprintf(stderr, "packet_corpus: cannot make packet files\n");
        return 1;
    }
    seed(pf, "plain", 0, slurp(t.path("plain")));
    seed(pf, "enciphered", 1, slurp(t.path("enc")));

    const std::string ls = top + "/legacy_scan";
    Legacy5x file;
    file.blocks = {{{1, pattern(30, 1)}, {2, pattern(700, 2)}, {3, "x"}, {4, ""}, {5, "five"}},
                   {{6, pattern(12, 6)}, {7, "seven"}}};
    file.end_marker = true;
    seed(ls, "two_blocks", 5 << 1, file.build());
    file.password = "FUZZ";
    seed(ls, "password", (5 << 1) | 1, file.build());
    return 0;
}
