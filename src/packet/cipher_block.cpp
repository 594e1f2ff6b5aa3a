// The block ciphers of both kinds: one block enciphered or deciphered in
// place with a context set up from a key block.
#include <cstring>

#include "packet/cipher_internal.h"
#include "runtime/le.h"

ZtioResult jrbufcollate(std::uint16_t mode, std::uint32_t length, unsigned char* data,
                        CipherCtx512& ctx) {
    // A fixed size overrides the length: with no fixed size a 40-byte buffer gives n = 40, and a
    // fixed size of 48 on that buffer is refused.
    const std::uint32_t n = ctx.block_size ? ctx.block_size : length;
    // a fixed size larger than the buffer would run past its end
    if (n < 12 || n % 4 || n > length) return CIPHER_BAD_BLOCK_SIZE;
    const bool encipher = mode != 0;

    unsigned char* last = data + n - 4;
    std::uint32_t w0 = le::get32(data);
    std::uint32_t wz = le::get32(last);

    // Reseeded from key_a ^ key_b for every block; h is the first generator value XOR the stored
    // first word, so it is the enciphered first word or, when deciphering, the plain one.
    const std::uint32_t ab = ctx.key_a ^ ctx.key_b;
    ctx.seed = ab;
    jrbufinit(ctx);
    std::uint32_t counter = ab;
    const std::uint32_t h = jrwstrchrn(ctx) ^ w0;
    if (encipher) {
        w0 = h;
        wz = ~wz ^ h;
    }

    // The middle words, from offset 4 up to but not including the word
    // before the last one; a 12-byte block has none.
    ctx.seed = ~wz ^ ctx.key_a;
    jrbufinit(ctx);
    std::uint32_t four[4];
    // Filled again at k = 0 before any use, so the words XORed in start from the second group of
    // four.
    jrwstrrchrn(counter, four, ctx);
    unsigned k = 0;
    // With n = 16 only offset 4 changes; the word at offset 8 keeps its value.
    for (std::uint32_t off = 4; off < n - 8; off += 4, ++k) {
        if (k % 4 == 0) jrwstrrchrn(counter, four, ctx);
        le::put32(data + off, le::get32(data + off) ^ four[k % 4]);
    }

    if (!encipher) {
        // The stored last word is ~wz ^ h, with h the stored first word, so XOR with ~w0 gives the
        // plain last word back.
        wz = wz ^ ~w0;
        w0 = h;
    }
    le::put32(data, w0);
    le::put32(last, wz);
    return CIPHER_OK;
}

ZtioResult jrbufaddZTchar(std::uint16_t mode, std::uint32_t length, unsigned char* data,
                          CipherCtx768& ctx) {
    // With CIPHER_FLAG_BLOCK64 the block is 64 bytes; otherwise a length of 200 without a fixed
    // size is refused as not a multiple of 64.
    std::uint32_t n = 64;
    if (!(ctx.flags & CIPHER_FLAG_BLOCK64)) {
        n = ctx.block_size ? ctx.block_size : length;
        if (n < 64 || n % 64) return CIPHER_BAD_BLOCK_SIZE;
    }
    if (n > length) return CIPHER_BAD_BLOCK_SIZE;
    const bool encipher = mode != 0;
    const std::uint32_t stamp = ctx.stamp;

    unsigned char s[32];
    // A working copy, so ctx.h stays the same for every block.
    std::memcpy(s, ctx.h, 32);
    std::uint32_t p0[2];
    for (unsigned j = 0; j < 2; ++j) {
        unsigned char* half = data + 32 * j;
        const unsigned q = (stamp + j + 1) % 7;
        const std::uint32_t keys[2] = {le::get32(s + 4 * q), le::get32(s + 4 * q + 4)};
        unsigned char pi[7];
        jrwwstrtok(7, keys, 2, pi);
        const std::uint32_t m = le::get32(s);

        const std::uint32_t first = le::get32(half);
        // p0 is the plain first word either way; it is absorbed into s before the seven keys are
        // read, so those keys depend on it.
        p0[j] = encipher ? first : first ^ m;
        le::put32(half, encipher ? first ^ m : p0[j]);
        unsigned char pb[4];
        le::put32(pb, p0[j]);
        jrwdstrchrn(pb, s, 4, 16);

        std::uint32_t in[7], out[7];
        for (unsigned i = 0; i < 7; ++i) in[i] = le::get32(half + 4 + 4 * i);
        for (unsigned i = 0; i < 7; ++i) {
            const std::uint32_t key = le::get32(s + 4 + 4 * i);
            if (encipher)
                out[pi[i]] = key ^ in[i];
            else
                out[i] = in[pi[i]] ^ key;
        }
        for (unsigned i = 0; i < 7; ++i) le::put32(half + 4 + 4 * i, out[i]);
    }

    // The two plain first words seed the generator for the units past the first 64 bytes.
    const std::uint32_t d = p0[0] + p0[1];
    const unsigned q = (d + stamp) % 7;
    const std::uint32_t e = le::get32(s + 4 * q);
    const std::uint32_t f = le::get32(s + 4 * q + 4);
    ctx.seed = (e + d + f) ^ stamp;
    jrbufprevZTchar(ctx);

    for (std::uint32_t unit = 64; unit < n; unit += 64) {
        unsigned char* u = data + unit;
        unsigned char p16[16];
        std::uint32_t v[16];
        jrwdstrtok(ctx, p16, v);
        std::uint32_t in[16], out[16];
        for (unsigned i = 0; i < 16; ++i) in[i] = le::get32(u + 4 * i);
        for (unsigned i = 0; i < 16; ++i) {
            if (encipher)
                out[p16[i]] = in[i] ^ v[i];
            else
                out[i] = in[p16[i]] ^ v[i];
        }
        for (unsigned i = 0; i < 16; ++i) le::put32(u + 4 * i, out[i]);
    }
    cipher_wipe(s, sizeof s);
    return CIPHER_OK;
}
