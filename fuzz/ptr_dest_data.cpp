// The settings reader over a settings file of any content, in a small
// installation with driver files, conversion tables and definitions.  The
// first byte picks the form (1 + its low two bits) and, with bit 2, reads
// without conversion; the rest is the settings file.
// Seeds: build/tests/printer_corpus fuzz/corpus
#include <cstdint>
#include <cstring>

#include "packet_fuzz.h"
#include "printer/getptrdestdata.h"
#include "printer/ptrsample.h"
#include "runtime/ztpath.h"

namespace {

bool ws6_ends(const std::uint8_t* f) {
    for (std::size_t i = 0; i + 1 < PTR_WS6_FIELD; i += 2)
        if (!f[i] && !f[i + 1]) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    packet_fuzz_scratch("ptr_dest_data");
    ptrsample::write_environment(".");
    std::strcpy(getztpath(ZT_PATH_PORT), ".");  // lock files here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || !packet_fuzz_file("settings", data, size)) return 0;
    const int from = 1 + (data[0] & 3);
    const int to = (data[0] & 4) ? from : PTR_FORM_3;
    std::uint16_t count = 1;
    PtrDestData* e = nullptr;
    PtrNameBuffer name;
    const ZtioResult r =
        GetZTCPtrDestData(".", "settings", ".", nullptr, ".", from, to, &count, &e, "us", &name);
    if (r != ZT_OK && (count || e)) __builtin_trap();
    if (r == ZT_OK && count && !e) __builtin_trap();
    if (r == ZT_OK && !name.empty()) __builtin_trap();
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!ws6_ends(e[i].display_name) || !ws6_ends(e[i].second_name)) __builtin_trap();
        if (from != to && i && std::strcmp(e[i - 1].printer.c_str(), e[i].printer.c_str()) > 0)
            __builtin_trap();
    }
    // no reader lock of the definitions left
    if (access("ztdest.def.LCKr", F_OK) == 0 || access("ztport.def.LCKr", F_OK) == 0)
        __builtin_trap();
    FreePtrDestData(&e);
    return 0;
}
