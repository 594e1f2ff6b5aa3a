// Key blocks of kind 512.
//
// The plain record (120 bytes, little-endian):
//   0  creation time T          4  0
//   8  flags                   10  password length
//  12  validity days           14  hours, 15 minutes
//  16  block size (0 unless fixed)
//  18  eight check values of 8 bytes (first word, second word)
//  82  16 bytes of 0           98  22 bytes of filler (written as 0; never read)
// The key block holds the record's 30 words masked by the generator and
// scattered by one of the six permutations Q, then two protecting words.
#include <cstring>

#include "packet/cipher_internal.h"
#include "runtime/le.h"

namespace {

constexpr unsigned kRecordSize = 120;
constexpr unsigned kCheckValues = 18;

// The password cut into eight blocks of eight bytes, zero-padded.
void password_pairs(const unsigned char* password, unsigned length, CipherPair pairs[8]) {
    unsigned char padded[CIPHER_MAX_PASSWORD] = {};
    if (length) std::memcpy(padded, password, length);
    for (unsigned i = 0; i < 8; ++i)
        pairs[i] = {le::get32(padded + 8 * i), le::get32(padded + 8 * i + 4)};
    cipher_wipe(padded, sizeof padded);
}

// The check value of block n: DES under the key (s0, s1) of (w0 + n, w1).
void check_value(DesState& des, const CipherPair& pair, unsigned n, std::uint32_t out[2]) {
    const std::uint32_t in[2] = {pair.w0 + n, pair.w1};
    jrwwstrrtok(des, in, out);
}

// (s0, s1) for a password, and the number N of its eight-byte blocks.
unsigned password_sums(CipherCtx512& ctx, const CipherPair* pairs, unsigned length,
                       std::uint32_t sums[2]) {
    jrwwstrrchrn(length ? pairs : nullptr, sums, ctx);
    return (length + 7) / 8;
}

}  // namespace

ZtioResult jrbufnextZTcode(CipherCtx512& ctx, const unsigned char* password, unsigned length,
                           std::uint16_t block_size, std::uint16_t flags,
                           const CipherValidity* validity, unsigned char key_block[128]) {
    const bool fixed = flags & CIPHER_FLAG_FIXED_SIZE;
    if (fixed && (block_size < 16 || block_size % 4)) return CIPHER_BAD_BLOCK_SIZE;

    const std::uint32_t stamp = cipher_engine().now();
    ctx.seed = stamp;
    ctx.key_b = ~stamp;
    ctx.block_size = fixed ? block_size : 0;

    unsigned char record[kRecordSize] = {};
    le::put32(record + 0, stamp);
    le::put16(record + 8, static_cast<std::uint16_t>(flags | CIPHER_FLAG_ENGINE));
    le::put16(record + 10, static_cast<std::uint16_t>(length));
    if (validity) {
        le::put16(record + 12, validity->days);
        record[14] = validity->hours;
        record[15] = validity->minutes;
    }
    le::put16(record + 16, ctx.block_size);

    CipherPair pairs[8];
    password_pairs(password, length, pairs);
    std::uint32_t sums[2];
    const unsigned blocks = password_sums(ctx, pairs, length, sums);
    DesState des{};
    des.flags = DES_NEW_KEY | DES_ENCRYPT;
    des.key[0] = sums[0];
    des.key[1] = sums[1];
    for (unsigned n = 0; n < 8; ++n) {
        std::uint32_t value[2];
        if (n < blocks) {
            check_value(des, pairs[n], n, value);
        } else {
            value[0] = jrwstrchrn(ctx);
            value[1] = jrwstrchrn(ctx);
        }
        le::put32(record + kCheckValues + 8 * n, value[0]);
        le::put32(record + kCheckValues + 8 * n + 4, value[1]);
    }

    ctx.key_a = ~stamp ^ (sums[0] + sums[1]);
    ctx.flags |= CIPHER_FLAG_ENGINE;
    jrwwstrchrn(ctx, record, key_block);

    cipher_wipe(record, sizeof record);
    cipher_wipe(pairs, sizeof pairs);
    cipher_wipe(&des, sizeof des);
    return CIPHER_OK;
}

void jrwwstrchrn(CipherCtx512& ctx, const unsigned char record[120], unsigned char key_block[128]) {
    const std::uint32_t stamp2 = cipher_engine().now();
    ctx.seed = stamp2;
    jrbufinit(ctx);
    const unsigned char* q = kCipherQ[(stamp2 & 0xFFFF) % 6];
    std::uint32_t words[32];
    std::uint32_t sum = 0;
    for (unsigned i = 0; i < 30; ++i) {
        const std::uint32_t v = jrwstrchrn(ctx) ^ le::get32(record + 4 * i);
        words[q[i]] = v;
        sum += v;
    }
    words[30] = words[0] ^ stamp2;
    words[31] = words[30] ^ (sum + ~words[30]);
    for (unsigned i = 0; i < 32; ++i) le::put32(key_block + 4 * i, words[i]);
}

ZtioResult jrwdstrrchrn(const unsigned char key_block[128], unsigned char record[120],
                        std::uint32_t& stamp2) {
    std::uint32_t words[32];
    for (unsigned i = 0; i < 32; ++i) words[i] = le::get32(key_block + 4 * i);
    std::uint32_t sum = 0;
    for (unsigned i = 0; i < 30; ++i) sum += words[i];
    if ((words[30] ^ words[31]) != sum + ~words[30]) return CIPHER_DAMAGED;

    stamp2 = words[30] ^ words[0];
    CipherCtx512 gen{};
    gen.seed = stamp2;
    jrbufinit(gen);
    // take the key block's words in their order and put each in its slot
    const unsigned char* qinv = kCipherQInv[(stamp2 & 0xFFFF) % 6];
    std::uint32_t slots[30];
    for (unsigned j = 0; j < 30; ++j) slots[qinv[j]] = words[j];
    for (unsigned i = 0; i < 30; ++i) le::put32(record + 4 * i, jrwstrchrn(gen) ^ slots[i]);
    cipher_wipe(&gen, sizeof gen);
    return CIPHER_OK;
}

ZtioResult jrbufwriteex(CipherCtx512& ctx, const unsigned char* password, unsigned length,
                        const unsigned char key_block[128], std::uint16_t& block_size,
                        std::uint16_t& flags, CipherValidity& validity) {
    unsigned char record[kRecordSize];
    std::uint32_t stamp2;
    if (ZtioResult r = jrwdstrrchrn(key_block, record, stamp2)) return r;
    if (length != le::get16(record + 10)) return CIPHER_WRONG_PASSWORD;

    // Work on a copy so that a refusal leaves the caller's context alone.
    CipherCtx512 work = ctx;
    const std::uint32_t stamp = le::get32(record + 0);
    work.seed = stamp;
    CipherPair pairs[8];
    password_pairs(password, length, pairs);
    std::uint32_t sums[2];
    const unsigned blocks = password_sums(work, pairs, length, sums);
    DesState des{};
    des.flags = DES_NEW_KEY | DES_ENCRYPT;
    des.key[0] = sums[0];
    des.key[1] = sums[1];
    bool match = true;
    for (unsigned n = 0; n < blocks; ++n) {
        std::uint32_t value[2];
        check_value(des, pairs[n], n, value);
        if (value[0] != le::get32(record + kCheckValues + 8 * n) ||
            value[1] != le::get32(record + kCheckValues + 8 * n + 4))
            match = false;
    }
    cipher_wipe(pairs, sizeof pairs);
    cipher_wipe(&des, sizeof des);
    if (!match) {
        cipher_wipe(&work, sizeof work);
        return CIPHER_WRONG_PASSWORD;
    }

    const std::uint16_t stored_flags = le::get16(record + 8);
    std::uint16_t size = 0;
    if (stored_flags & CIPHER_FLAG_FIXED_SIZE) {
        size = le::get16(record + 16);
        if (size < 16 || size % 4) {
            cipher_wipe(&work, sizeof work);
            return CIPHER_BAD_BLOCK_SIZE;
        }
    }
    work.key_b = ~stamp;
    work.key_a = ~stamp ^ (sums[0] + sums[1]);
    work.block_size = size;
    work.flags |= CIPHER_FLAG_ENGINE;
    ctx = work;
    cipher_wipe(&work, sizeof work);

    block_size = size;
    flags = stored_flags;
    validity.days = le::get16(record + 12);
    validity.hours = record[14];
    validity.minutes = record[15];
    cipher_wipe(record, sizeof record);
    return CIPHER_OK;
}
