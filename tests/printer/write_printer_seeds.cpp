// Writes the seed corpora of the printer settings fuzz targets into
// DIR/ztp_perms, DIR/cnv_table, DIR/ptr_dest_data and DIR/asgn_file:
//     build/tests/printer_corpus fuzz/corpus
// Packet files are made with the system's own functions, 5.x files with
// the test writer.  The first byte of a ztp_perms or ptr_dest_data seed is
// the target's mode byte.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "adminwriter.h"
#include "asgnwriter.h"
#include "ptrsample.h"
#include "runtime/ztpath.h"

namespace {

void seed(const std::string& dir, const std::string& name, int mode, const std::string& bytes) {
    ::mkdir(dir.c_str(), 0777);
    put_file(dir + "/" + name, (mode >= 0 ? std::string(1, static_cast<char>(mode)) : "") + bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: printer_corpus DIR\n");
        return 2;
    }
    const std::string top = argv[1];
    TempTree t;

    std::snprintf(getztpath(ZT_PATH_DEST), ZT_PATH_DIR_SIZE, "%s", t.root().c_str());
    const auto list = adminwriter::reference_list();
    if (AddAdministratorsToList(list.data(), list.size()) != ZT_OK) return 1;
    seed(top + "/ztp_perms", "list", 1, slurp(t.path(ADMIN_FILE_NAME)));

    seed(top + "/cnv_table", "table", -1,
         ptrwriter::cnv_table({{"DRIVER", {"New Driver", "Twin"}},
                               {"OTHER", {"Other"}},
                               {"EIGHT", {}},
                               {"Second", {"New second"}}}));

    for (int form : {1, 2, 4})
        seed(top + "/ptr_dest_data", "form" + std::to_string(form), form - 1,
             ptrwriter::legacy_file(form, ptrsample::printers(form)));
    if (ptrwriter::write_packet_file(t.path("form3"),
                                     ptrwriter::printer_packet(ptrsample::printers(3))) != ZT_OK)
        return 1;
    seed(top + "/ptr_dest_data", "form3", 2, slurp(t.path("form3")));

    // Assignment files: one of every kind of record (a stored index that
    // moved, a printer no longer offered), and an empty list.
    const std::string laser = "Laser";
    seed(top + "/asgn_file", "records", -1,
         asgnwriter::asgn_file(
             {{.custom_name = "My laser",
               .printer = laser,
               .destination = "lp0",
               .spooler = 1,
               .index = 3,
               .kind = 12,
               .display = asgnwriter::display(laser, "(C)", "lp0")},
              {.custom_name = "Beta",
               .printer = "Beta",
               .destination = "Room",
               .application = 1,
               .from_settings = 1,
               .index = 0,
               .spool_options = "-o x",
               .kind = 4,
               .display = asgnwriter::display("Beta", "(G)", "Room")},
              {.custom_name = "-Dash",
               .printer = "-Dash",
               .destination = "$PRINTER",
               .spooler = 1,
               .indirect = 1,
               .index = 2,
               .kind = 13},
              {.printer = "Gone", .destination = "None", .index = 9, .kind = 255}}));
    seed(top + "/asgn_file", "empty", -1, asgnwriter::asgn_file({}));
    return 0;
}
