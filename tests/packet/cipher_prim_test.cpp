/*
 * Checks the cipher primitives one at a time against values or reference steps worked out outside
 * the engine. It covers the seeded 64-byte output for kinds 512 and 768, the key-driven
 * permutation, the 16-entry shuffle, the fixed tables, the absorption step, and the kind-512
 * checksum and four-word step. Each test builds its own contexts and inputs, so no test relies on
 * state left by another. Two local helpers support the tests: one turns bytes into lowercase hex,
 * and the other checks that an array holds each of 0..n-1 exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "packet/cipher.h"
#include "packet/cipher_internal.h"

namespace {

// Each byte becomes two lowercase digits, high nibble first, so {0x5A, 0x07} gives "5a07" and n
// bytes give 2n characters.
std::string hex(const unsigned char* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

template <typename T>
bool is_permutation_of_n(const T* p, unsigned n) {
    // seen[v] marks a value once it is met. A value of n or more, or a value met twice, ends the
    // check with false. With n entries that are all below n and never repeat, every value 0..n-1
    // must appear exactly once.
    std::vector<bool> seen(n, false);
    for (unsigned i = 0; i < n; ++i) {
        if (p[i] >= n || seen[p[i]]) return false;
        seen[p[i]] = true;
    }
    return true;
}

}  // namespace

// Both generators are defined completely by their arithmetic; these values
// were worked out apart from the engine.
TEST(CipherRandom, KnownBytesForEachKindAndSeed) {
    // One expectation: a kind, a seed and the 64 output bytes as 128 hex characters.
    struct Case {
        std::uint16_t kind;
        std::uint32_t seed;
        const char* bytes;
    };
    const Case cases[] = {
        {512, 0,
         "ecf5cfe55ce06265c6f297144ef9924058d35626da62debbe9ab8fa1aaf38dd3"
         "d3e5da451bea375eaf0a07812cf755c7d33ef1ef06f256737bfcec9c9a22c2c1"},
        {768, 0,
         "47df7ec593f35946f7ba29673e1778435c5072bd47c22e9dc7509e75f7e923ed"
         "8590d20d70cf8dd266a0b025ee38d1f707f03d63f2aa68a240c940c5d6a896db"},
        {512, 0x12345678,
         "a448eff028fa9741f6ec49e20b6e128bdee5cca165376fb7e2ec8d5f930b8d96"
         "615003acd0b5b2e25e875788ea99cecfce4efdbba14a578771855bdb03158420"},
        {768, 0x12345678,
         "b43e96e22b09f6b85fa13cda314ffee58e6cb9f6488d3c658ed293673ce2e893"
         "47aea4f0e7a7ce0f6d30cb51dbd59d5d290793aec28259566d33245ef1d4fd15"},
        // above 0xEDC89ABF the kind-512 start value wraps in 32 bits
        // before it is brought below the modulus
        {512, 0xFFFFFFFF,
         "5ffd3f2d83eca4102e773dcfd6f3cab933dbcb6f81fd6b6cd11cb2d8ac338c9f"
         "1bca45fc30fcd13b2406ee9f097aad2c58cb58c0a9bd85126897ab8bd5b54334"},
        {768, 0xFFFFFFFF,
         "ceb927b38b28c47a5185f075e128090524b7b04f8d8c641a90b10c94989e66e5"
         "eab05843bd46e77b9af9ef04275dae8bdffde461c98b8ae8ae0e079b1efad68e"},
    };
    // Each case is drawn twice into separate buffers. The first draw is compared with the known
    // hex, and the second must equal the first byte for byte. The test fails if a call leaves
    // state that changes the next call's output for the same kind and seed.
    for (const Case& c : cases) {
        unsigned char out[64], again[64];
        ASSERT_EQ(jrbufscanZTcode(c.kind, c.seed, out), CIPHER_OK);
        EXPECT_EQ(hex(out, 64), c.bytes) << c.kind << " " << c.seed;
        ASSERT_EQ(jrbufscanZTcode(c.kind, c.seed, again), CIPHER_OK);
        EXPECT_EQ(std::memcmp(out, again, 64), 0);
    }
}

// Kinds 0 and 513 are refused as CIPHER_BAD_KIND. A valid kind with a null output buffer gives
// CIPHER_NULL_ARGUMENT.
TEST(CipherRandom, RefusesUnknownKindAndMissingBuffer) {
    unsigned char out[64];
    EXPECT_EQ(jrbufscanZTcode(0, 1, out), CIPHER_BAD_KIND);
    EXPECT_EQ(jrbufscanZTcode(513, 1, out), CIPHER_BAD_KIND);
    EXPECT_EQ(jrbufscanZTcode(768, 1, nullptr), CIPHER_NULL_ARGUMENT);
}

TEST(CipherPermutation, FromKeyBitsKnownAndAlwaysPermutations) {
    // worked out apart from the engine
    const std::uint32_t k26[4] = {0x01234567, 0x89ABCDEF, 0xDEADBEEF, 0x0BADF00D};
    const unsigned char want26[26] = {10, 13, 7, 8,  11, 19, 12, 0,  16, 5,  20, 3,  1,
                                      14, 15, 9, 17, 18, 6,  2,  21, 22, 23, 24, 25, 4};
    unsigned char out[32];
    // out has room for 32 entries, though only the first 26 and 7 are compared here, because the
    // loop below asks for n up to 32.
    jrwwstrtok(26, k26, 4, out);
    EXPECT_EQ(std::memcmp(out, want26, 26), 0);
    const std::uint32_t k7[2] = {0xCAFEBABE, 0};
    const unsigned char want7[7] = {1, 4, 3, 0, 5, 6, 2};
    jrwwstrtok(7, k7, 2, out);
    EXPECT_EQ(std::memcmp(out, want7, 7), 0);

    // A fixed mt19937 seed keeps failures reproducible. For every n from 1 to 32, 50 sets of five
    // random key words must each give a permutation of 0..n-1.
    std::mt19937 rng(7);
    for (unsigned n = 1; n <= 32; ++n)
        for (int trial = 0; trial < 50; ++trial) {
            std::uint32_t keys[5];
            for (auto& k : keys) k = rng();
            jrwwstrtok(n, keys, 5, out);
            ASSERT_TRUE(is_permutation_of_n(out, n)) << n;
        }
    // more bits than the words supply: still a permutation, nothing read past them
    const std::uint32_t one = 0xFFFFFFFF;
    jrwwstrtok(32, &one, 1, out);
    EXPECT_TRUE(is_permutation_of_n(out, 32));
}

// Both contexts start from seed 99. a is shuffled by jrwdstrtok while b replays the same draws one
// by one with jrbufprevZTcode, so the two stay in step for all 200 rounds.
TEST(CipherPermutation, ShuffleOf16UsesValuesDrawnLastToFirst) {
    CipherCtx768 a{}, b{};
    a.seed = b.seed = 99;
    jrbufprevZTchar(a);
    jrbufprevZTchar(b);
    for (int round = 0; round < 200; ++round) {
        unsigned char dst[16];
        std::uint32_t v[16];
        jrwdstrtok(a, dst, v);
        ASSERT_TRUE(is_permutation_of_n(dst, 16));
        unsigned char want[16];
        for (unsigned i = 0; i < 16; ++i) want[i] = static_cast<unsigned char>(i);
        // i runs from 15 down to 0, so v[15] must equal b's first draw and v[0] its sixteenth.
        for (unsigned i = 16; i-- > 0;) ASSERT_EQ(v[i], jrbufprevZTcode(b));
        // Rebuilds the expected shuffle from the identity, swapping position j with v[j] % 16 for
        // j from 15 down to 0. For example, v[15] = 37 swaps positions 15 and 5.
        for (unsigned j = 16; j-- > 0;) std::swap(want[j], want[v[j] % 16]);
        ASSERT_EQ(std::memcmp(dst, want, 16), 0);
    }
}

// Each kCipherP4 row must permute 0..3, and both 256-entry tables must permute every byte value.
// For each of the six rows, kCipherQInv[r] must undo kCipherQ[r].
TEST(CipherTables, FixedTablesArePermutations) {
    for (const auto& row : kCipherP4) EXPECT_TRUE(is_permutation_of_n(row, 4));
    EXPECT_TRUE(is_permutation_of_n(kCipherT1, 256));
    EXPECT_TRUE(is_permutation_of_n(kCipherT2, 256));
    for (unsigned r = 0; r < 6; ++r) {
        EXPECT_TRUE(is_permutation_of_n(kCipherQ[r], 30));
        for (unsigned i = 0; i < 30; ++i) EXPECT_EQ(kCipherQInv[r][kCipherQ[r][i]], i);
    }
}

TEST(CipherAbsorption, MatchesStepByStepDefinition) {
    // Reference for one step per iteration. x is the XOR of the 16 even-indexed state bytes and y
    // the XOR of the 16 odd-indexed ones. The new byte is T1[x] ^ T2[y], mixed with src[i] only
    // while i < len. The state shifts up one byte, dropping s[31], and the new byte lands in s[0].
    auto reference = [](const unsigned char* src, unsigned char* s, unsigned len, unsigned steps) {
        for (unsigned i = 0; i < steps; ++i) {
            unsigned x = 0, y = 0;
            for (unsigned k = 0; k < 32; k += 2) {
                x ^= s[k];
                y ^= s[k + 1];
            }
            unsigned b = kCipherT1[x] ^ kCipherT2[y];
            std::memmove(s + 1, s, 31);
            if (i < len) b ^= src[i];
            s[0] = static_cast<unsigned char>(b);
        }
    };
    std::mt19937 rng(3);
    // Step counts straddle 0, one state width (32) and several widths. len 0 mixes in no source
    // byte at all. src always holds 64 bytes, so every len tried stays inside it.
    for (unsigned steps : {0u, 1u, 2u, 16u, 31u, 32u, 33u, 128u, 256u})
        for (unsigned len : {0u, 1u, 4u, 64u}) {
            unsigned char src[64], a[32], b[32];
            for (auto& c : src) c = static_cast<unsigned char>(rng());
            for (auto& c : a) c = static_cast<unsigned char>(rng());
            // b starts as a copy of a, so the engine and the reference begin from the same 32-byte
            // state.
            std::memcpy(b, a, 32);
            jrwdstrchrn(src, a, len, steps);
            reference(src, b, len, steps);
            ASSERT_EQ(std::memcmp(a, b, 32), 0) << steps << " " << len;
        }
}

// ctx and gen share seed 0xABCDEF01. The expected sums come from initialising gen with jrbufinit
// and drawing words from it with jrwstrchrn.
TEST(CipherGenerator512, ChecksumAndFourWordStepFollowTheGenerator) {
    CipherCtx512 ctx{}, gen{};
    ctx.seed = gen.seed = 0xABCDEF01;
    CipherPair pairs[8];
    for (unsigned i = 0; i < 8; ++i) pairs[i] = {i * 3 + 1, i * 7 + 2};
    std::uint32_t sums[2];
    jrwwstrrchrn(pairs, sums, ctx);
    jrbufinit(gen);
    std::uint32_t s0 = 0, s1 = 0;
    // Per pair, the first draw is XORed with w1 and the second with w0. The results add up modulo
    // 2^32 into sums[0] and sums[1].
    for (unsigned i = 0; i < 8; ++i) {
        s0 += jrwstrchrn(gen) ^ pairs[i].w1;
        s1 += jrwstrchrn(gen) ^ pairs[i].w0;
    }
    EXPECT_EQ(sums[0], s0);
    EXPECT_EQ(sums[1], s1);

    // without pairs it is the checksum of eight zero pairs
    const CipherPair zero[8] = {};
    std::uint32_t with_zero[2], without[2];
    jrwwstrrchrn(zero, with_zero, ctx);
    jrwwstrrchrn(nullptr, without, ctx);
    EXPECT_EQ(with_zero[0], without[0]);
    EXPECT_EQ(with_zero[1], without[1]);

    std::uint32_t counter = 43;  // the step uses row (43 + 1) mod 22 = 0
    std::uint32_t four[4];
    // gen has already given 16 words to the checksum loop. The step's four words must be gen's
    // next four draws, stored in the order four[0], four[2], four[3], four[1].
    jrwstrrchrn(counter, four, ctx);
    EXPECT_EQ(counter, 44u);
    std::uint32_t next[4];
    for (auto& n : next) n = jrwstrchrn(gen);
    EXPECT_EQ(four[0], next[0]);
    EXPECT_EQ(four[2], next[1]);
    EXPECT_EQ(four[3], next[2]);
    EXPECT_EQ(four[1], next[3]);
}
