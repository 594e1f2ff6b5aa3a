// The loader of the assignment file ("shared/.asgn") over files of any
// content, with a small printer list, and the readable form of the same
// bytes.  Seeds: build/tests/printer_corpus fuzz/corpus
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "printer/ptrdump.h"
#include "printer/ztinsta.h"

namespace {

const PrinterItem kItems[] = {
    {"Alpha", "character"},
    {"Beta", "graphical only.."},
    {"|Dash", "both suites: 24 chars.."},
    {"Laser", "character"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PrinterModel m;
    m.update_prsdata(kItems);
    const AsgnParse parse = ParseAsgnFile(data, size, nullptr);
    const PrinterModel::AsgnLoad load = m.load_assignments(data, size);
    if ((load == PrinterModel::AsgnLoad::Damaged) != (parse.status != AsgnStatus::Ok))
        __builtin_trap();
    if (load == PrinterModel::AsgnLoad::Damaged && m.assigncnt()) __builtin_trap();
    if (load == PrinterModel::AsgnLoad::Loaded && m.assigncnt() > parse.count) __builtin_trap();
    std::uint8_t rec[asgnrec::kSize], again[asgnrec::kSize];
    for (const PrinterAssignment& a : m.asgn) {
        // Every record kept names a printer of the list at its index (as
        // the model's searches compare names: over the record's field,
        // letters of either case).
        const std::int32_t i = a.printer_index;
        if (i < 0 || static_cast<std::size_t>(i) >= m.totalprinters() || a.remove) __builtin_trap();
        const std::string listed(m.prsB[static_cast<std::size_t>(i)].name.view().substr(0, 36));
        if (mystrcasecmp(a.printer.c_str(), listed.c_str()) != 0) __builtin_trap();
        PrinterAssignment back;
        EncodeAssignment(a, rec);
        if (!DecodeAssignment(rec, &back)) __builtin_trap();
        EncodeAssignment(back, again);
        if (std::memcmp(rec, again, sizeof rec) != 0) __builtin_trap();
    }
    // The readable form finds the same damage.
    const PtrFileText text = FormatAsgnFile("shared/.asgn", data, size);
    if (text.damaged != (parse.status != AsgnStatus::Ok)) __builtin_trap();
    return 0;
}
