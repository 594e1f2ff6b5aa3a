// The building blocks of the packet cipher: both generators, the keyed
// checksum and four-word step of kind 512, state absorption, the
// permutations of kind 768, and random bytes.
#include <cstring>
#include <ctime>

#include "packet/cipher_internal.h"
#include "runtime/le.h"

namespace {

std::uint32_t system_now() {
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// ---- kind 512 -------------------------------------------------------------

constexpr std::uint32_t kModulus = 0xFEDC89AB;

// a - b, brought back by the modulus when the difference counts as negative
// (its top bit set).
inline std::uint32_t sub_mod(std::uint32_t a, std::uint32_t b) {
    std::uint32_t v = a - b;
    if (v & 0x80000000u) v += kModulus;
    return v;
}

// ---- kind 768 -------------------------------------------------------------

constexpr std::uint32_t kLcgMul = 542089;
constexpr std::uint32_t kLcgAdd = 1378441;

inline std::uint32_t lcg_step(std::uint32_t x) {
    return x * kLcgMul + kLcgAdd;
}

}  // namespace

CipherEngine& cipher_engine() {
    static CipherEngine engine{system_now};
    return engine;
}

const unsigned char kCipherP4[22][4] = {
    {0, 2, 3, 1}, {1, 3, 0, 2}, {2, 3, 1, 0}, {3, 0, 1, 2}, {0, 2, 1, 3}, {1, 0, 3, 2},
    {2, 0, 3, 1}, {3, 1, 0, 2}, {0, 3, 2, 1}, {1, 2, 3, 0}, {2, 1, 3, 0}, {3, 2, 0, 1},
    {0, 1, 3, 2}, {1, 3, 2, 0}, {2, 3, 0, 1}, {3, 0, 2, 1}, {1, 0, 2, 3}, {2, 0, 1, 3},
    {3, 1, 2, 0}, {0, 3, 1, 2}, {1, 2, 0, 3}, {2, 1, 0, 3},
};

void jrbufinit(CipherCtx512& ctx) {
    std::uint32_t* t = ctx.table;
    ctx.i1 = 0xFFFF;
    ctx.i2 = 30;
    std::uint32_t mj = 0xEDC89ABFu - ctx.seed;
    if (mj >= kModulus) mj -= kModulus;
    t[54] = mj;
    std::uint32_t mk = 1;
    for (unsigned i = 1; i <= 54; ++i) {
        const unsigned ii = (21 * i - 1) % CIPHER_GEN_WORDS;
        t[ii] = mk;
        mk = sub_mod(mj, mk);
        mj = t[ii];
    }
    for (unsigned round = 0; round < 4; ++round)
        for (unsigned i = 0; i < CIPHER_GEN_WORDS; ++i)
            t[i] = sub_mod(t[i], t[(i + 30) % CIPHER_GEN_WORDS]);
}

std::uint32_t jrwstrchrn(CipherCtx512& ctx) {
    // the indices are 16-bit: the first step takes i1 from 0xFFFF to 0
    ctx.i1 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(ctx.i1 + 1) % CIPHER_GEN_WORDS);
    ctx.i2 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(ctx.i2 + 1) % CIPHER_GEN_WORDS);
    const std::uint32_t v = sub_mod(ctx.table[ctx.i1], ctx.table[ctx.i2]);
    ctx.table[ctx.i1] = v;
    return v;
}

void jrbufprevZTchar(CipherCtx768& ctx) {
    std::uint32_t x = ctx.seed + kLcgAdd;
    for (unsigned i = 0; i < CIPHER_GEN_WORDS; ++i) {
        x = lcg_step(x);
        ctx.table[i] = x;
    }
    ctx.x = lcg_step(x);
}

std::uint32_t jrbufprevZTcode(CipherCtx768& ctx) {
    const unsigned j = ctx.x % CIPHER_GEN_WORDS;
    ctx.x = lcg_step(ctx.x);
    const std::uint32_t r = ctx.table[j];
    ctx.table[j] = ctx.x;
    return r ^ ctx.x;
}

void jrbufscanZTcodeex(std::uint32_t seed, unsigned char out[64]) {
    CipherCtx512 gen{};
    gen.seed = seed;
    jrbufinit(gen);
    for (unsigned i = 0; i < 16; ++i) le::put32(out + 4 * i, jrwstrchrn(gen));
}

void jrbufresize(std::uint32_t seed, unsigned char out[64]) {
    CipherCtx768 gen{};
    gen.seed = seed;
    jrbufprevZTchar(gen);
    for (unsigned i = 0; i < 16; ++i) le::put32(out + 4 * i, jrbufprevZTcode(gen));
}

void jrwwstrrchrn(const CipherPair* pairs, std::uint32_t out[2], CipherCtx512& ctx) {
    jrbufinit(ctx);
    std::uint32_t s0 = 0, s1 = 0;
    for (unsigned i = 0; i < 8; ++i) {
        s0 += jrwstrchrn(ctx) ^ (pairs ? pairs[i].w1 : 0);
        s1 += jrwstrchrn(ctx) ^ (pairs ? pairs[i].w0 : 0);
    }
    out[0] = s0;
    out[1] = s1;
}

void jrwstrrchrn(std::uint32_t& counter, std::uint32_t out[4], CipherCtx512& ctx) {
    counter += 1;
    const unsigned char* row = kCipherP4[counter % 22];
    for (unsigned k = 0; k < 4; ++k) out[row[k]] = jrwstrchrn(ctx);
}

void jrwdstrchrn(const unsigned char* source, unsigned char s[32], std::uint32_t length,
                 std::uint32_t steps) {
    // Each step moves the state up by one byte and puts a new byte in front,
    // so the XOR of the even bytes becomes the new byte XOR the old odd bytes
    // less the byte dropped off the end, and the odd bytes take the old even
    // ones.  The state is kept as a ring so no step moves 31 bytes.
    unsigned char ring[32];
    std::memcpy(ring, s, 32);
    unsigned head = 0;  // logical byte k lives at ring[(head + k) & 31]
    unsigned x = 0, y = 0;
    for (unsigned k = 0; k < 32; k += 2) {
        x ^= s[k];
        y ^= s[k + 1];
    }
    for (std::uint32_t i = 0; i < steps; ++i) {
        unsigned b = kCipherT1[x] ^ kCipherT2[y];
        if (i < length) b ^= source[i];
        head = (head + 31) & 31;
        const unsigned dropped = ring[head];  // the old last byte, now overwritten
        ring[head] = static_cast<unsigned char>(b);
        const unsigned nx = b ^ y ^ dropped;
        y = x;
        x = nx;
    }
    for (unsigned k = 0; k < 32; ++k) s[k] = ring[(head + k) & 31];
}

void jrwwstrtok(unsigned n, const std::uint32_t* keys, unsigned nkeys, unsigned char* out) {
    if (n == 0) return;
    if (n > 32) n = 32;
    unsigned next_key = 0;
    auto take_word = [&]() -> std::uint32_t {
        const std::uint32_t w = next_key < nkeys ? keys[next_key] : 0;
        ++next_key;
        return w;
    };

    // Draw the random numbers.  Draws of one width from the same word give
    // the same bits (the word is not used up as it is read), and a draw that
    // crosses into the next word takes only the missing bits from it; the
    // key blocks and the blocks depend on exactly this, so it must stay.
    unsigned r[32];
    std::uint32_t w = take_word();
    unsigned left = 32;
    for (unsigned t = n; t-- > 0;) {
        const unsigned e = t >= 16 ? 5 : t >= 8 ? 4 : t >= 4 ? 3 : t >= 2 ? 2 : 1;
        if (left >= e) {
            r[t] = (w << e) >> (32 - e);
            left -= e;
        } else {
            const unsigned d = e - left;
            w = take_word();
            r[t] = (w << d) >> (32 - d);
            left = 32 - d;
        }
    }

    unsigned char pool[32];
    for (unsigned k = 0; k < n; ++k) pool[k] = static_cast<unsigned char>(k);
    unsigned sel = r[n - 1] % n;
    out[n - 1] = static_cast<unsigned char>(sel);
    pool[sel] = pool[n - 1];
    for (unsigned k = n - 1; k-- > 1;) {
        sel = r[k] % k;
        out[k] = pool[sel];
        pool[sel] = pool[k];
    }
    out[0] = pool[0];
}

void jrwdstrtok(CipherCtx768& ctx, unsigned char dst[16], std::uint32_t v[16]) {
    for (unsigned i = 0; i < 16; ++i) dst[i] = static_cast<unsigned char>(i);
    for (unsigned i = 16; i-- > 0;) v[i] = jrbufprevZTcode(ctx);
    for (unsigned j = 16; j-- > 0;) {
        const unsigned k = v[j] % 16;
        const unsigned char tmp = dst[j];
        dst[j] = dst[k];
        dst[k] = tmp;
    }
}
