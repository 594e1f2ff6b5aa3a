/*
 * Shared helpers for the packet modules: seeking to unsigned offsets, reading without moving the
 * position, the kind-50 check value and stream, and packing passwords for the cipher engine.
 * pk_peek relies on pk_seek to put the position back. The kind-50 stream is keyed by absolute file
 * offset, and packed passwords are zeroed before being freed.
 */
#include "packet/packet_io.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "text/zts6.h"

ZtioResult pk_seek(ZtioFile* file, std::uint32_t offset) {
    if (!file) return ZTIO_ERR_NOENT;
    constexpr std::uint32_t kStep = 0x7FFFFFFF;
    // ZtioSeek takes a signed offset, so larger offsets go in two steps; 0x80000010 becomes
    // 0x7FFFFFFF, then 0x11 from there.
    if (offset <= kStep) return ZtioSeek(file, static_cast<std::int32_t>(offset), SEEK_SET, nullptr);
    if (ZtioResult r = ZtioSeek(file, static_cast<std::int32_t>(kStep), SEEK_SET, nullptr)) return r;
    return ZtioSeek(file, static_cast<std::int32_t>(offset - kStep), SEEK_CUR, nullptr);
}

ZtioResult pk_peek(ZtioFile* file, std::uint32_t offset, std::uint16_t n, unsigned char* buf,
                   std::uint16_t* got) {
    if (got) *got = 0;
    if (!file) return ZTIO_ERR_NOENT;
    std::uint32_t here = 0;
    const bool noted = ZtioTell(file, &here) == ZTIO_OK;
    std::uint16_t count = 0;
    const ZtioResult r = ZtioRead(file, offset, n, buf, &count);
    // The position is restored only when it could be read first.
    if (noted) pk_seek(file, here);
    if (got) *got = count;
    return r;
}

std::uint16_t pk_check50(const std::uint8_t* password) {
    std::uint16_t h = 0;
    if (password)
        for (const std::uint8_t* p = password; *p; ++p)
            h = static_cast<std::uint16_t>(((h >> 1) | (h << 15)) ^ *p);
    // Values 0 to 15 get the top bit, so an empty password gives 0x8000.
    if (h <= 15) h |= 0x8000;
    return h;
}

void pk_wcrypt50(std::uint32_t at, std::uint8_t* buffer, std::uint32_t length,
                 const std::uint8_t* password) {
    // Bytes before offset 16 (the 5.x header) are never touched.  An empty
    // password (or one of 256 bytes, whose 8-bit length is 0) leaves only the
    // counter in the stream.
    const std::size_t full = password ? std::strlen(reinterpret_cast<const char*>(password)) : 0;
    const unsigned len = static_cast<std::uint8_t>(full);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint64_t p = static_cast<std::uint64_t>(at) + i;
        if (p < 16) continue;
        const std::uint64_t k = p - 16;
        // With password "AB" at offset 16, k is 0 and the key is 3 XOR 'A'.
        std::uint8_t x = static_cast<std::uint8_t>(len + 1 + k);
        if (len) x ^= password[k % len];
        buffer[i] ^= x;
    }
}

PackedPassword::~PackedPassword() {
    if (bytes) {
        // Volatile keeps the wiping from being dropped before free.
        volatile unsigned char* b = bytes;
        for (std::uint32_t i = 0; i < length; ++i) b[i] = 0;
        std::free(bytes);
    }
}

bool pk_pack_password(ZtmmBlock& s6, bool upper, PackedPassword& out) {
    const std::uint32_t avail = s6.size();
    // every byte gives at most one unit, and the terminating unit follows
    auto* w = static_cast<unsigned char*>(std::malloc(2 * (static_cast<std::size_t>(avail) + 1)));
    if (!w) return false;
    if (upper && avail) ZtS6StrUpper(s6.get(), avail);
    const std::uint8_t* end = ztstr2wstr(w, s6.get(), avail);
    out.bytes = w;
    // The length excludes the terminating unit.
    out.length = static_cast<std::uint32_t>(end - w);
    return true;
}
