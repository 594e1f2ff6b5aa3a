// Inside the packet cipher: the contexts of both kinds and the building
// blocks the key blocks and block ciphers are made of.  The public entry
// points are in cipher.h; this header is for the engine and its tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "packet/cipher.h"

// ---------------------------------------------------------------------------
// Contexts.  Both begin with their kind, which is how a handle is checked.
// Plain structures, allocated zeroed with ZtmmAllocLocked_ and freed with
// ZtmmFree_ through the handle they carry.  The memory blocks are aligned
// to 4 bytes only, so the handle is kept as bytes (cipher_handle,
// cipher_set_handle) and nothing in a context needs more than 4.

inline constexpr unsigned CIPHER_GEN_WORDS = 55;

struct CipherCtx512 {
    std::uint16_t kind;  // 512
    std::uint16_t i1;    // generator indices
    std::uint16_t i2;
    std::uint16_t block_size;  // fixed block size, 0: the caller's length
    std::uint32_t key_a;       // key words A and B
    std::uint32_t key_b;
    std::uint32_t seed;  // generator seed
    std::uint32_t table[CIPHER_GEN_WORDS];
    std::uint16_t flags;
    unsigned char handle[sizeof(void*)];  // the allocation
};

struct CipherCtx768 {
    std::uint16_t kind;  // 768
    std::uint16_t block_size;
    std::uint32_t stamp;         // the key block's time stamp T
    unsigned char attached[64];  // carried in the key block with CIPHER_FLAG_ATTACHED
    std::uint32_t seed;          // generator seed
    std::uint32_t x;             // generator state
    std::uint32_t table[CIPHER_GEN_WORDS];
    unsigned char h0[32];  // password state
    unsigned char h[32];   // working state
    std::uint16_t flags;
    unsigned char handle[sizeof(void*)];
};

static_assert(alignof(CipherCtx512) <= 4 && alignof(CipherCtx768) <= 4);

template <typename Ctx>
void* cipher_handle(const Ctx& ctx) {
    void* h;
    std::memcpy(&h, ctx.handle, sizeof h);
    return h;
}
template <typename Ctx>
void cipher_set_handle(Ctx& ctx, void* h) {
    std::memcpy(ctx.handle, &h, sizeof h);
}

// The clock the key blocks take their time stamps from (seconds since the
// epoch).  Tests replace it to make key blocks reproducible.
struct CipherEngine {
    std::uint32_t (*now)();
};
CipherEngine& cipher_engine();

// Clears key material before its memory is given up.
inline void cipher_wipe(void* p, unsigned n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--) *b++ = 0;
}

// ---------------------------------------------------------------------------
// Generators.

// Kind 512, a subtractive generator: jrbufinit starts it from ctx.seed,
// jrwstrchrn gives the next value.
void jrbufinit(CipherCtx512& ctx);
std::uint32_t jrwstrchrn(CipherCtx512& ctx);

// Kind 768, a linear congruential generator shuffled through the table:
// jrbufprevZTchar fills it from ctx.seed, jrbufprevZTcode gives the next
// value.
void jrbufprevZTchar(CipherCtx768& ctx);
std::uint32_t jrbufprevZTcode(CipherCtx768& ctx);

// Random bytes of kind 512 and 768: 16 next values of a fresh generator as
// 16 little-endian words.
void jrbufscanZTcodeex(std::uint32_t seed, unsigned char out[64]);
void jrbufresize(std::uint32_t seed, unsigned char out[64]);

// ---------------------------------------------------------------------------
// DES on blocks held as two words: DES bit n (1 = first) is bit n - 1 of w1
// for n <= 32 and bit n - 33 of w0 for n > 32; the same for the key.

inline constexpr std::uint8_t DES_USED = 0x01;     // set on first use
inline constexpr std::uint8_t DES_ENCRYPT = 0x02;  // else decrypt
inline constexpr std::uint8_t DES_NEW_KEY = 0x04;  // schedule key[] before use

struct DesState {
    std::uint8_t flags;
    std::uint32_t key[2];       // (w0, w1)
    std::uint64_t subkeys[16];  // 48 bits each
};

// Enciphers or deciphers in[2] = (w0, w1) into out[2] (may be the same).
void jrwwstrrtok(DesState& des, const std::uint32_t in[2], std::uint32_t out[2]);

// Eight password bytes as a block: (LE32(b0..b3), LE32(b4..b7)).
struct CipherPair {
    std::uint32_t w0;
    std::uint32_t w1;
};

// ---------------------------------------------------------------------------
// Kind-512 pieces.

// Keyed checksum of eight pairs (null: without pairs) under the generator
// seeded from ctx.seed; out = (s0, s1).
void jrwwstrrchrn(const CipherPair* pairs, std::uint32_t out[2], CipherCtx512& ctx);

// Four generator words in the order of row (counter + 1) mod 22 of P4; the
// counter is advanced.
void jrwstrrchrn(std::uint32_t& counter, std::uint32_t out[4], CipherCtx512& ctx);

// The table P4 of the four-word step.
extern const unsigned char kCipherP4[22][4];

// ---------------------------------------------------------------------------
// Kind-768 pieces.

// State absorption: `steps` steps over S, feeding source[i] in step i while
// i < length.
void jrwdstrchrn(const unsigned char* source, unsigned char s[32], std::uint32_t length,
                 std::uint32_t steps);

// A permutation of n <= 32 positions drawn from key bits.  The key words are
// taken in turn, as many as the draws need; nkeys bounds them (missing words
// read as 0).
void jrwwstrtok(unsigned n, const std::uint32_t* keys, unsigned nkeys, unsigned char* out);

// Shuffle of 16: a permutation of 16 and the 16 generator values it was
// drawn with.
void jrwdstrtok(CipherCtx768& ctx, unsigned char dst[16], std::uint32_t v[16]);

// The constants of the formats: kCipherInitialState, kCipherT1, kCipherT2,
// kCipherQ and kCipherQInv (generated by gen_cipher_constants.py).
#include "packet/cipher_constants.inc"

// ---------------------------------------------------------------------------
// Key blocks.  The arguments have been checked by the public entry points.

// Kind 512: make (jrbufnextZTcode) with its writer (jrwwstrchrn); verify
// (jrbufwriteex) with its reader (jrwdstrrchrn).  The record is the 120-byte
// plain form.
ZtioResult jrbufnextZTcode(CipherCtx512& ctx, const unsigned char* password, unsigned length,
                           std::uint16_t block_size, std::uint16_t flags,
                           const CipherValidity* validity, unsigned char key_block[128]);
void jrwwstrchrn(CipherCtx512& ctx, const unsigned char record[120], unsigned char key_block[128]);
ZtioResult jrbufwriteex(CipherCtx512& ctx, const unsigned char* password, unsigned length,
                        const unsigned char key_block[128], std::uint16_t& block_size,
                        std::uint16_t& flags, CipherValidity& validity);
ZtioResult jrwdstrrchrn(const unsigned char key_block[128], unsigned char record[120],
                        std::uint32_t& stamp2);

// Kind 768: make (jrbuflastZTcode) with its writer (jrwstrtok); verify
// (jrbufcollateex) with its reader (jrwstrrtok).  The record is the 26
// plain words.
ZtioResult jrbuflastZTcode(CipherCtx768& ctx, const unsigned char* password, unsigned length,
                           std::uint16_t block_size, std::uint16_t flags,
                           const CipherValidity* validity, unsigned char key_block[128]);
void jrwstrtok(const unsigned char h0[32], std::uint32_t stamp, const std::uint32_t record[26],
               const std::uint32_t des_out[2], unsigned char key_block[128]);
ZtioResult jrbufcollateex(CipherCtx768& ctx, const unsigned char* password, unsigned length,
                          const unsigned char key_block[128], std::uint16_t& block_size,
                          std::uint16_t& flags, CipherValidity& validity);
// Unmasks with stamp; false when word 26 does not give the stamp back.
bool jrwstrrtok(const unsigned char h0[32], std::uint32_t stamp, const unsigned char key_block[128],
                std::uint32_t record[26]);

// ---------------------------------------------------------------------------
// Block ciphers: mode 0 deciphers, any other enciphers.  `length` is the
// caller's buffer length.
ZtioResult jrbufcollate(std::uint16_t mode, std::uint32_t length, unsigned char* data,
                        CipherCtx512& ctx);
ZtioResult jrbufaddZTchar(std::uint16_t mode, std::uint32_t length, unsigned char* data,
                          CipherCtx768& ctx);
