// The administrators file of any content.  The rest of the input after the
// first byte is the file; with bit 0 of the first byte an entry is then
// appended, and the list read back must hold the old whole records and the
// new one after them.  Seeds: build/tests/printer_corpus fuzz/corpus
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "packet_fuzz.h"
#include "printer/addadmin.h"

namespace {

struct Read {
    ZtioResult r;
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    explicit Read(AdminFileState& st) {
        r = ReadZtpPermsPacket(ADMIN_PACKET_TYPE, &data, &length, st);
        if (r != ZT_OK && (data || length)) __builtin_trap();
        if (r == ZT_OK && length && !data) __builtin_trap();
        volatile std::uint8_t sum = 0;
        for (std::uint32_t i = 0; i < length; ++i) sum = sum + data[i];
    }
    ~Read() { std::free(data); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    packet_fuzz_scratch("ztp_perms");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || !packet_fuzz_file(ADMIN_FILE_NAME, data, size)) return 0;
    AdminFileState st;
    const Read before(st);
    if (!(data[0] & 1)) return 0;

    AdminEntry e;
    e.flags = ADMIN_FLAG_USER;
    e.id = 0x01020304;
    std::memcpy(e.name, "fuzzer", 6);
    if (AddAdministratorsToList(&e, 1, st) != ZT_OK) return 0;
    const Read after(st);
    const std::uint32_t kept =
        before.r == ZT_OK ? before.length / ADMIN_RECORD_SIZE * ADMIN_RECORD_SIZE : 0;
    if (after.r != ZT_OK || after.length != kept + ADMIN_RECORD_SIZE) __builtin_trap();
    if (kept && std::memcmp(after.data, before.data, kept) != 0) __builtin_trap();
    if (after.data[kept] != ADMIN_FLAG_USER || std::memcmp(after.data + kept + 5, "fuzzer", 6))
        __builtin_trap();
    return 0;
}
