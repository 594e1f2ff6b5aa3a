// Key-block checks with arbitrary key blocks and passwords.
//
// Input: a kind letter ('5' kind 512, anything else 768), a mode letter
// ('k': the key block is a genuine one made for the password, XORed with
// the bytes that follow; anything else: the bytes are the key block), the
// password up to a newline, then up to 128 key-block bytes (zero-padded).
// A password longer than 64 bytes must be refused, never overrun.  When a
// check succeeds the context enciphers and deciphers a block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "packet/cipher.h"
#include "packet/cipher_internal.h"

namespace {
std::uint32_t fixed_now() {
    return 0x1234567;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cipher_engine().now = fixed_now;
    if (size < 2) return 0;
    const std::uint16_t kind = data[0] == '5' ? CIPHER_KIND_512 : CIPHER_KIND_768;
    const bool genuine = data[1] == 'k';
    std::size_t pos = 2;
    std::vector<unsigned char> pw;
    while (pos < size && data[pos] != '\n') pw.push_back(data[pos++]);
    if (pos < size) ++pos;
    unsigned char bytes[128] = {};
    std::memcpy(bytes, data + pos, size - pos < 128 ? size - pos : 128);

    void* ctx = jrbuflength(kind);
    if (!ctx) return 0;
    unsigned char kb[128] = {};
    const auto len = static_cast<std::uint32_t>(pw.size());
    if (genuine && len <= CIPHER_MAX_PASSWORD) {
        // the first key-block bytes pick the flags the block is made with
        std::uint16_t flags = bytes[1];
        if (bytes[0] & 0x01) flags |= CIPHER_FLAG_FIXED_SIZE;
        if (bytes[0] & 0x02) flags |= CIPHER_FLAG_BLOCK64;
        jrbuffirstZTcode(kind, len, kind == CIPHER_KIND_512 ? 64 : 512, flags, nullptr, pw.data(),
                         kb, ctx);
    }
    for (unsigned i = 0; i < 128; ++i) kb[i] ^= bytes[i];

    std::uint16_t block_size = 0, flags = 0;
    CipherValidity validity{};
    const ZtioResult r = jrbufreadex(kind, len, &block_size, &flags,
                                     pw.empty() ? nullptr : pw.data(), kb, ctx, &validity);
    if (r == CIPHER_OK) {
        std::vector<unsigned char> block(block_size ? block_size : 512, 0x5A);
        const std::vector<unsigned char> plain = block;
        const auto n = static_cast<std::uint32_t>(block.size());
        if (jrbufretouch(kind, 1, n, block.data(), ctx) == CIPHER_OK) {
            jrbufretouch(kind, 0, n, block.data(), ctx);
            if (block != plain) __builtin_trap();
        }
    }
    jrbufscanZTcharex(kind, ctx);
    return 0;
}
