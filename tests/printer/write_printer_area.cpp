// Writes the printer files of an install area, made by the test writers,
// for the end-to-end tests of the installers, the demo and the benchmark.
//
//   write_printer_area DIR environment
//       driver files and conversion tables in DIR/.ztset/
//   write_printer_area DIR settings FILE FORM PRINTER[:KIND[:DEST[:PORT]]]...
//       the earlier settings file DIR/.ztset/FILE of form FORM (3: the
//       printer packet; 1, 2, 4: the older forms, with conversion tables
//       that keep every name) naming these printers; KIND defaults to 11
//   write_printer_area DIR definitions FILE NAME[:TYPE[:DEVICE]]...
//       a destination definition file DIR/FILE; TYPE defaults to 3
//   write_printer_area DIR admin
//       prints the administrators' records of DIR/.ztc.admin in hex, or
//       "none" when there is no list
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "defwriter.h"
#include "printer/addadmin.h"
#include "printer/ztport.h"
#include "ptrsample.h"
#include "ptrwriter.h"
#include "runtime/ztpath.h"

namespace {

int usage() {
    std::fputs(
        "usage: write_printer_area DIR environment\n"
        "       write_printer_area DIR settings FILE FORM PRINTER[:KIND[:DEST[:PORT]]]...\n"
        "       write_printer_area DIR definitions FILE NAME[:TYPE[:DEVICE]]...\n"
        "       write_printer_area DIR admin\n",
        stderr);
    return 2;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t colon = s.find(':', at);
        parts.push_back(s.substr(at, colon == std::string::npos ? colon : colon - at));
        if (colon == std::string::npos) return parts;
        at = colon + 1;
    }
}

void write(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f)) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

int settings(const std::string& dir, const std::string& file, int form, int argc, char** argv) {
    std::vector<ptrwriter::Printer> printers;
    ptrwriter::Conversions same;
    for (int i = 0; i < argc; ++i) {
        const std::vector<std::string> f = split(argv[i]);
        ptrwriter::Printer p;
        p.name = form == 3 ? ptrwriter::ws6(f[0]) : f[0];
        p.kind = f.size() > 1 ? static_cast<std::uint8_t>(std::atoi(f[1].c_str())) : 11;
        if (f.size() > 2) p.destination = f[2];
        if (f.size() > 3) p.port = f[3];
        printers.push_back(p);
        same.push_back({f[0], {f[0]}});
    }
    const std::string path = dir + "/.ztset/" + file;
    if (form == 3) {
        if (ptrwriter::write_packet_file(path, ptrwriter::printer_packet(printers)) != ZT_OK) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
        return 0;
    }
    if (form != 1 && form != 2 && form != 4) return usage();
    write(path, ptrwriter::legacy_file(form, printers));
    // The older releases' names are looked up in their conversion tables
    // (printer names, and the drivers' second names).
    for (const char* release : {"5027", "5127"}) {
        write(dir + "/.ztset/prscnv" + release + ".us", ptrwriter::cnv_table(same));
        const std::string second = dir + "/.ztset/sfcnv" + release + ".us";
        struct stat st;
        if (::stat(second.c_str(), &st) != 0)
            write(second, ptrwriter::cnv_table({{"Second", {"New second"}}}));
    }
    return 0;
}

int definitions(const std::string& dir, const std::string& file, int argc, char** argv) {
    std::vector<defwriter::Rec> recs;
    for (int i = 0; i < argc; ++i) {
        const std::vector<std::string> f = split(argv[i]);
        const auto type = static_cast<std::uint8_t>(f.size() > 1 ? std::atoi(f[1].c_str()) : 3);
        recs.push_back(defwriter::named(f[0], f.size() > 2 ? f[2] : "", type));
    }
    write(dir + "/" + file, defwriter::file(defwriter::Form::Current, recs));
    return 0;
}

int admin(const std::string& dir) {
    // The file of the area, as the installers find it there.
    std::strcpy(getztpath(ZT_PATH_DEST), dir.c_str());
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    const ZtioResult r = ReadZtpPermsPacket(ADMIN_PACKET_TYPE, &data, &length);
    if (r != ZT_OK || length == 0) {
        std::puts("none");
        std::free(data);
        return 0;
    }
    for (std::uint32_t i = 0; i < length; ++i) std::printf("%02x", data[i]);
    std::putchar('\n');
    std::free(data);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string dir = argv[1];
    const std::string what = argv[2];
    ::mkdir((dir + "/.ztset").c_str(), 0755);
    if (what == "environment" && argc == 3) {
        ptrsample::write_environment(dir + "/.ztset");
        return 0;
    }
    if (what == "settings" && argc >= 5)
        return settings(dir, argv[3], std::atoi(argv[4]), argc - 5, argv + 5);
    if (what == "definitions" && argc >= 4) return definitions(dir, argv[3], argc - 4, argv + 4);
    if (what == "admin" && argc == 3) return admin(dir);
    return usage();
}
