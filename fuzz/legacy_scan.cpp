// Scanning a 5.x prefix file of any content.  The first byte picks the
// password the source gives (bit 0: the fixed one of the seeds, else none)
// and the size of the entry buffer (bits 1 to 7: 0 to 127 entries); the
// rest is the file.  The whole index is walked with the any-type search,
// then a named type is looked for and its packet read.
#include <cstdint>
#include <vector>

#include "packet/pfread.h"
#include "packet_fuzz.h"

namespace {
constexpr char kPassword[] = "FUZZ";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    packet_fuzz_scratch("legacy_scan");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (!packet_fuzz_file("l_fuzz", data, size)) return 0;

    ZtioFile zf;
    EncFile enc;
    enc.password_source = packet_fuzz_password<kPassword>;
    enc.user_data = data[0];
    const std::uint16_t buffer_size = static_cast<std::uint16_t>((data[0] >> 1) * 10);
    std::vector<std::uint8_t> buffer(buffer_size + 1);
    PfIndexControl icb;
    PfPacketControl pcb;
    int cancelled = 0;
    if (pfopen(&enc, &zf, "l_fuzz", &icb, buffer.data(), buffer_size, O_RDONLY, &cancelled) !=
        ZT_OK) {
        if (zf.descriptor >= 0) __builtin_trap();  // a failed open leaves nothing open
        return 0;
    }
    // Every search ends; a chain that loops back makes the walk endless, so
    // the walk itself is cut off.
    std::int16_t last = 0;
    pcb.type = PF_TYPE_ANY;
    pcb.state = PF_STATE_RESTART;
    for (int n = 0; n < 2000 && pffind(&enc, nullptr, &pcb, &icb) == ZT_OK; ++n) {
        if (pcb.type == 0) __builtin_trap();
        if (pcb.type != static_cast<std::int16_t>(PF_TYPE_HEADER)) last = pcb.type;
        pcb.type = PF_TYPE_ANY;
        pcb.state = PF_STATE_CONTINUE;
    }
    pcb.type = last ? last : 1;
    pcb.state = PF_STATE_RESTART;
    if (pffind(&enc, nullptr, &pcb, &icb) == ZT_OK) {
        std::uint8_t piece[300];
        pcb.destination = piece;
        pcb.max_read = sizeof piece;
        for (int n = 0; n < 64 && pcb.remaining; ++n)
            if (pfread(&enc, nullptr, &pcb) != ZT_OK) break;
    }
    pfclos(&enc);
    return 0;
}
