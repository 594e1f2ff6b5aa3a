// Key blocks of kind 768.
//
// The plain record (104 bytes = 26 words, little-endian):
//   0  flags                    2  block size (0 unless fixed)
//   4  validity days            6  hours, 7 minutes
//   8  bytes 8 to 31 of the password state H0 (carried, never examined)
//  32  the attached data with CIPHER_FLAG_ATTACHED, else filler
//  96  filler
// The filler is written as 0; nothing reads it.
//
// The key block: words 0-25 the record masked and permuted, 26 the time
// stamp T masked, 27 and 28 two further mask words, 29 and 30 the DES
// encryption of (T, 0) under the password key, 31 the check word.
#include <cstring>

#include "packet/cipher_internal.h"
#include "runtime/le.h"

namespace {

constexpr unsigned kRecordSize = 104;
constexpr unsigned kMasks = 29;

// H0: the initial state with the password absorbed.
void password_state(const unsigned char* password, unsigned length, unsigned char h0[32]) {
    std::memcpy(h0, kCipherInitialState, 32);
    jrwdstrchrn(password, h0, length, 128);
}

void password_key(const unsigned char h0[32], DesState& des, std::uint8_t mode) {
    des = DesState{};
    des.flags = static_cast<std::uint8_t>(DES_NEW_KEY | mode);
    des.key[0] = le::get32(h0 + 4);
    des.key[1] = le::get32(h0 + 0);
}

// The permutation of the 26 record words and the 29 masks, from H0 and T.
// The permutation needs 100 key bits: it draws them from h2 onward, which
// takes it through h5.
void layout(const unsigned char h0[32], std::uint32_t stamp, unsigned char p26[26],
            std::uint32_t m[kMasks]) {
    std::uint32_t h[6];
    for (unsigned i = 0; i < 6; ++i) h[i] = le::get32(h0 + 4 * i);
    jrwwstrtok(26, h + 2, 4, p26);

    CipherCtx768 gen{};
    gen.seed = h[0] ^ stamp;
    jrbufprevZTchar(gen);
    for (unsigned i = 0; i < kMasks; ++i) m[i] = jrbufprevZTcode(gen);
    gen.seed = h[1] ^ stamp;
    jrbufprevZTchar(gen);
    for (unsigned i = 0; i < kMasks; ++i) m[i] += jrbufprevZTcode(gen);
    cipher_wipe(&gen, sizeof gen);
    cipher_wipe(h, sizeof h);
}

// NOT word 26, XOR the other words 0 to 30.  (Word 26 itself is left out of
// the XOR: taken in as well it would cancel the NOT word 26 and leave word
// 26 unprotected.)
std::uint32_t check_word(const std::uint32_t words[32]) {
    std::uint32_t x = ~words[26];
    for (unsigned i = 0; i <= 30; ++i)
        if (i != 26) x ^= words[i];
    return x;
}

// H from H0: the time stamp absorbed with 32 steps.
void working_state(CipherCtx768& ctx) {
    unsigned char t[4];
    le::put32(t, ctx.stamp);
    std::memcpy(ctx.h, ctx.h0, 32);
    jrwdstrchrn(t, ctx.h, 4, 32);
}

}  // namespace

void jrwstrtok(const unsigned char h0[32], std::uint32_t stamp, const std::uint32_t record[26],
               const std::uint32_t des_out[2], unsigned char key_block[128]) {
    unsigned char p26[26];
    std::uint32_t m[kMasks];
    layout(h0, stamp, p26, m);
    std::uint32_t words[32];
    for (unsigned i = 0; i < 26; ++i) words[p26[i]] = record[i] ^ m[i];
    words[26] = stamp ^ m[26];
    words[27] = m[27];
    words[28] = m[28];
    words[29] = des_out[0];
    words[30] = des_out[1];
    words[31] = check_word(words);
    for (unsigned i = 0; i < 32; ++i) le::put32(key_block + 4 * i, words[i]);
    cipher_wipe(m, sizeof m);
}

bool jrwstrrtok(const unsigned char h0[32], std::uint32_t stamp, const unsigned char key_block[128],
                std::uint32_t record[26]) {
    unsigned char p26[26];
    std::uint32_t m[kMasks];
    layout(h0, stamp, p26, m);
    for (unsigned i = 0; i < 26; ++i) record[i] = le::get32(key_block + 4 * p26[i]) ^ m[i];
    const bool ok = (le::get32(key_block + 4 * 26) ^ m[26]) == stamp;
    cipher_wipe(m, sizeof m);
    return ok;
}

ZtioResult jrbuflastZTcode(CipherCtx768& ctx, const unsigned char* password, unsigned length,
                           std::uint16_t block_size, std::uint16_t flags,
                           const CipherValidity* validity, unsigned char key_block[128]) {
    const bool fixed = flags & CIPHER_FLAG_FIXED_SIZE;
    if (fixed && (block_size < 64 || block_size % 64)) return CIPHER_BAD_BLOCK_SIZE;

    const std::uint32_t stamp = cipher_engine().now();
    ctx.flags = static_cast<std::uint16_t>(flags | CIPHER_FLAG_ENGINE);
    ctx.block_size = fixed ? block_size : 0;
    password_state(password, length, ctx.h0);

    DesState des;
    password_key(ctx.h0, des, DES_ENCRYPT);
    const std::uint32_t in[2] = {stamp, 0};
    std::uint32_t des_out[2];
    jrwwstrrtok(des, in, des_out);
    cipher_wipe(&des, sizeof des);

    unsigned char bytes[kRecordSize] = {};
    le::put16(bytes + 0, ctx.flags);
    le::put16(bytes + 2, ctx.block_size);
    if (validity) {
        le::put16(bytes + 4, validity->days);
        bytes[6] = validity->hours;
        bytes[7] = validity->minutes;
    }
    std::memcpy(bytes + 8, ctx.h0 + 8, 24);
    if (flags & CIPHER_FLAG_ATTACHED) std::memcpy(bytes + 32, ctx.attached, 64);
    std::uint32_t record[26];
    for (unsigned i = 0; i < 26; ++i) record[i] = le::get32(bytes + 4 * i);

    jrwstrtok(ctx.h0, stamp, record, des_out, key_block);
    ctx.stamp = stamp;
    working_state(ctx);
    cipher_wipe(bytes, sizeof bytes);
    cipher_wipe(record, sizeof record);
    return CIPHER_OK;
}

ZtioResult jrbufcollateex(CipherCtx768& ctx, const unsigned char* password, unsigned length,
                          const unsigned char key_block[128], std::uint16_t& block_size,
                          std::uint16_t& flags, CipherValidity& validity) {
    unsigned char h0[32];
    password_state(password, length, h0);
    DesState des;
    password_key(h0, des, 0);
    std::uint32_t words[32];
    for (unsigned i = 0; i < 32; ++i) words[i] = le::get32(key_block + 4 * i);
    std::uint32_t plain[2];
    jrwwstrrtok(des, words + 29, plain);
    const std::uint32_t stamp = plain[0];

    ZtioResult result = CIPHER_OK;
    std::uint32_t record[26];
    if (words[31] != check_word(words)) {
        result = CIPHER_DAMAGED;
    } else if (!jrwstrrtok(h0, stamp, key_block, record)) {
        // Refuse a wrong password only after as much work as accepting a
        // right one would have taken.
        std::uint32_t scratch[2] = {plain[0], plain[1]};
        for (unsigned i = 0; i < 4; ++i) jrwwstrrtok(des, scratch, scratch);
        unsigned char s[32];
        std::memcpy(s, h0, 32);
        jrwdstrchrn(password, s, length, 256);
        volatile unsigned char sink = static_cast<unsigned char>(s[0] ^ scratch[0]);
        (void)sink;
        cipher_wipe(s, sizeof s);
        result = CIPHER_WRONG_PASSWORD;
    }
    cipher_wipe(&des, sizeof des);
    if (result) {
        cipher_wipe(h0, sizeof h0);
        return result;
    }

    unsigned char bytes[kRecordSize];
    for (unsigned i = 0; i < 26; ++i) le::put32(bytes + 4 * i, record[i]);
    const std::uint16_t stored_flags = le::get16(bytes + 0);
    std::uint16_t size = 0;
    if (stored_flags & CIPHER_FLAG_FIXED_SIZE) {
        size = le::get16(bytes + 2);
        if (size < 64 || size % 64) result = CIPHER_BAD_BLOCK_SIZE;
    }
    if (!result) {
        ctx.stamp = stamp;
        ctx.flags = stored_flags;
        ctx.block_size = size;
        std::memcpy(ctx.h0, h0, 32);
        if (stored_flags & CIPHER_FLAG_ATTACHED) std::memcpy(ctx.attached, bytes + 32, 64);
        working_state(ctx);
        block_size = size;
        flags = stored_flags;
        validity.days = le::get16(bytes + 4);
        validity.hours = bytes[6];
        validity.minutes = bytes[7];
    }
    cipher_wipe(h0, sizeof h0);
    cipher_wipe(bytes, sizeof bytes);
    cipher_wipe(record, sizeof record);
    return result;
}
