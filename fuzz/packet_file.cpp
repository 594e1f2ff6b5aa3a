// Opening and loading a packet file of any content.  The first byte picks
// the password the source gives (odd: the fixed one the seeds were made
// with; even: none); the rest is the file.  The file is opened through the
// encryption layer, its packets loaded into an area, read through the file
// functions, deleted (child lists and all) and the area saved elsewhere.
#include <cstdint>

#include "packet/pfx.h"
#include "packet/ztcfile.h"
#include "packet_fuzz.h"

namespace {
constexpr char kPassword[] = "fuzz password";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    packet_fuzz_scratch("packet_file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (!packet_fuzz_file("p_fuzz", data, size)) return 0;

    ZtioFile zf;
    EncFile enc;
    enc.password_source = packet_fuzz_password<kPassword>;
    enc.user_data = data[0];
    int cancelled = 0;
    if (encVerifyOpen("p_fuzz", O_RDONLY, &zf, &enc, &cancelled) != ZT_OK) {
        if (zf.descriptor >= 0) encClose(&enc);
        return 0;
    }
    PrefixFile pf;
    pf.enc = &enc;
    PrefixArea* area = pfxnewPrefixArea();
    if (!area) abort();
    pfxloadFilePrefixes(area, &pf);

    unsigned char buf[700];
    for (std::uint16_t i = pfxgetFilePrefix(&pf, PFX_TYPE_ANY, 0); i;
         i = i == 0xFFFF ? 0 : pfxgetFilePrefix(&pf, PFX_TYPE_ANY, static_cast<std::uint16_t>(i + 1))) {
        const std::int64_t n = pfxgetFilePrefixSize(&pf, i);
        if (n < 0) __builtin_trap();
        const std::int64_t got = pfxreadFilePrefixData(&pf, i, static_cast<std::uint32_t>(n / 3), buf,
                                                       sizeof buf);
        if (got > static_cast<std::int64_t>(sizeof buf)) __builtin_trap();
        // what the area holds is what the file holds
        const std::int64_t in_area = pfxgetPrefixSize(area, i);
        if (in_area >= 0 && in_area != n) __builtin_trap();
    }
    for (std::uint16_t i = 1; i < area->capacity; ++i) pfxdeletePrefix(area, i);

    ZtioFile out_zf;
    EncFile out;
    out.file = &out_zf;
    if (fiocreateZTCFile("p_out", 1, 1, 0, 0, &out) == ZT_OK) {
        PrefixFile opf;
        opf.enc = &out;
        pfxsavePrefix(area, &opf);
        iopfxClose(&opf);
    }
    pfxfreePrefixArea(area);
    iopfxClose(&pf);
    return 0;
}
