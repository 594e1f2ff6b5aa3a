// A small sample installation for the settings reader's fuzz target and its
// seeds: driver files of both layouts, conversion tables of both older
// releases, definition files, and settings records that use them.
#pragma once

#include <string>
#include <vector>

#include "defwriter.h"
#include "ptrwriter.h"

namespace ptrsample {

// The printers of a settings file of the form.
inline std::vector<ptrwriter::Printer> printers(int form) {
    using ptrwriter::ws6;
    const bool newest = form == 3;
    const std::string driver = "drv" + std::to_string(form == 4 ? 2 : form) + ".prs";
    return {
        {.name = newest ? ws6("Laser") : "LASER",
         .driver = driver,
         .kind = 5,
         .destination = "Room",
         .port = "p",
         .extra = "e"},
        {.name = newest ? ws6("Other") : "OTHER",
         .kind = 11,
         .destination = "lp0",
         .port = "/dev/lp0"},
        {.name = newest ? ws6("Gone") : "GONE", .driver = driver, .flags = 2, .kind = 255},
        {.name = newest ? ws6("Eight") : "EIGHT",
         .driver = "none.prs",
         .flags = 1,
         .kind = 8,
         .destination = "serial"},
    };
}

// Writes the drivers, tables and definitions into dir.
inline void write_environment(const std::string& dir) {
    for (int form : {1, 2, 3})
        put_file(dir + "/drv" + std::to_string(form) + ".prs",
                 ptrwriter::driver_file(form, {.name = "DRIVER", .second = "Second"}));
    const std::string prs = ptrwriter::cnv_table(
        {{"DRIVER", {"New Driver", "Twin"}}, {"OTHER", {"Other"}}, {"EIGHT", {}}});
    const std::string sf = ptrwriter::cnv_table({{"Second", {"New second"}}});
    for (const char* release : {"5027", "5127"}) {
        put_file(dir + "/prscnv" + release + ".us", prs);
        put_file(dir + "/sfcnv" + release + ".us", sf);
    }
    const std::vector<defwriter::Rec> defs = {defwriter::named("Room", "a|b", 3),
                                              defwriter::named("lp0", "/dev/lp0", 4)};
    for (const char* name : {"/ztdest.def", "/ztport.def"})
        put_file(dir + name, defwriter::file(defwriter::Form::Current, defs));
}

}  // namespace ptrsample
