// The archive reader on any bytes: every member is read (in small and
// large buffers), skipped and sought back to, and the two ways agree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/pak.h"

namespace {

// Collects the copied bytes in a string; write always succeeds, so any short copy comes from the
// reader.
struct StrSink : pak::Sink {
    std::string data;
    bool write(const unsigned char* p, std::size_t n) override {
        data.append(reinterpret_cast<const char*>(p), n);
        return true;
    }
};

// offset is where the member's data starts, and status is the result of its copy.
struct Member {
    std::string name;
    std::uint64_t size, offset;
    std::string data;
    pak::Status status;
};

// Reads headers until next returns anything but Ok, which is left in end; a member whose copy does
// not end Ok is still recorded and stops the reading.
std::vector<Member> read_all(const std::uint8_t* data, std::size_t size, std::size_t buffer,
                             pak::Status& end) {
    pak::MemSource src(data, size);
    pak::Reader rd(src, buffer);
    std::vector<Member> out;
    pak::Header h;
    for (;;) {
        end = rd.next(h);
        if (end != pak::Status::Ok) break;
        // Any abort marks the input as a finding for the fuzzer.
        if (h.data_offset > size) std::abort();
        StrSink s;
        pak::CopyResult r = rd.copy(h.size, s);
        // The sink must hold exactly what copy reports and never more than the header's size, and
        // an Ok copy must be complete.
        if (r.copied != s.data.size() || r.copied > h.size) std::abort();
        if (r.status == pak::Status::Ok && r.copied != h.size) std::abort();
        // Both name helpers run on every name only to exercise them, and their results are not
        // used.
        pak::safe_name(h.name);
        pak::printable(h.name);
        out.push_back({h.name, h.size, h.data_offset, s.data, r.status});
        if (r.status != pak::Status::Ok) break;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pak::Status end_small, end_big;
    // The same input is read with 64-byte and 64 KiB buffers; the buffer size must not change the
    // member count, names, data, offsets or final status.
    std::vector<Member> small = read_all(data, size, 64, end_small);
    std::vector<Member> big = read_all(data, size, 1 << 16, end_big);
    if (small.size() != big.size() || end_small != end_big) std::abort();
    for (std::size_t i = 0; i < small.size(); ++i)
        if (small[i].name != big[i].name || small[i].data != big[i].data ||
            small[i].offset != big[i].offset)
            std::abort();

    // Headers only, stepping over data, then back to each member's data.
    pak::MemSource src(data, size);
    // A third reader with a 128-byte buffer walks the headers, which must show the same names in
    // the same order.
    pak::Reader rd(src, 128);
    pak::Header h;
    std::size_t i = 0;
    while (rd.next(h) == pak::Status::Ok) {
        if (i >= small.size() || h.name != small[i].name) std::abort();
        ++i;
        // A failed skip ends the walk without failing the input.
        if (rd.skip(h.size) != pak::Status::Ok) break;
    }
    for (const Member& m : small) {
        // Every member from the first pass must be reachable by seeking after the walk; copy's
        // status is not checked, but the bytes must match.
        if (rd.seek(m.offset) != pak::Status::Ok) std::abort();
        StrSink s;
        rd.copy(m.size, s);
        if (s.data != m.data) std::abort();
    }
    return 0;
}
