// DES (the FIPS 46 block cipher) on blocks held as two words.
//
// The tables below are the published ones, with bit positions numbered from
// 1 for the first bit of the block.  Blocks and keys are kept in a 64-bit
// value whose bit n - 1 is DES bit n: with (w0, w1) that value is
// w0 << 32 | w1, which is exactly the two-word form the key blocks use.
// The cipher runs only a handful of times per key block, so it is written
// for clarity, one table lookup per bit.
#include <cstdint>

#include "packet/cipher_internal.h"

namespace {

// clang-format off
constexpr unsigned char kIP[64] = {
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6,
    64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7,
};

constexpr unsigned char kFP[64] = {
    40,  8, 48, 16, 56, 24, 64, 32,
    39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30,
    37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28,
    35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26,
    33,  1, 41,  9, 49, 17, 57, 25,
};

constexpr unsigned char kE[48] = {
    32,  1,  2,  3,  4,  5,
     4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32,  1,
};

constexpr unsigned char kP[32] = {
    16,  7, 20, 21,
    29, 12, 28, 17,
     1, 15, 23, 26,
     5, 18, 31, 10,
     2,  8, 24, 14,
    32, 27,  3,  9,
    19, 13, 30,  6,
    22, 11,  4, 25,
};

constexpr unsigned char kPC1[56] = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4,
};

constexpr unsigned char kPC2[48] = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32,
};

constexpr unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S1 to S8, each four rows of sixteen.
constexpr unsigned char kS[8][64] = {
    {
     14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
      0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
      4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
     15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {
     15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
      3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
      0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
     13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {
     10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
     13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
     13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
      1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    {
      7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
     13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
     10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
      3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    {
      2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
     14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
      4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
     11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {
     12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
     10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
      9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
      4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    {
      4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
     13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
      1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
      6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {
     13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
      1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
      7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
      2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11},
};
// clang-format on

// out bit i - 1 = in bit table[i - 1] - 1, for i = 1..count.
template <unsigned N>
std::uint64_t permute(std::uint64_t in, const unsigned char (&table)[N]) {
    std::uint64_t out = 0;
    for (unsigned i = 0; i < N; ++i) out |= ((in >> (table[i] - 1)) & 1u) << i;
    return out;
}

std::uint32_t feistel(std::uint32_t r, std::uint64_t subkey) {
    const std::uint64_t x = permute(r, kE) ^ subkey;
    std::uint64_t s_out = 0;
    for (unsigned k = 0; k < 8; ++k) {
        const unsigned six = static_cast<unsigned>(x >> (6 * k)) & 0x3F;
        // six holds b1 in its lowest bit, b6 in its highest
        const unsigned b1 = six & 1, b2 = (six >> 1) & 1, b3 = (six >> 2) & 1, b4 = (six >> 3) & 1,
                       b5 = (six >> 4) & 1, b6 = (six >> 5) & 1;
        const unsigned row = b1 << 1 | b6;
        const unsigned col = b2 << 3 | b3 << 2 | b4 << 1 | b5;
        const unsigned v = kS[k][row * 16 + col];
        // the S-box's first output bit is its most significant one
        const unsigned rev = ((v >> 3) & 1) | ((v >> 1) & 2) | ((v << 1) & 4) | ((v << 3) & 8);
        s_out |= static_cast<std::uint64_t>(rev) << (4 * k);
    }
    return static_cast<std::uint32_t>(permute(s_out, kP));
}

void schedule(DesState& des) {
    const std::uint64_t key = static_cast<std::uint64_t>(des.key[0]) << 32 | des.key[1];
    const std::uint64_t cd = permute(key, kPC1);
    constexpr std::uint32_t kMask28 = 0x0FFFFFFF;
    std::uint32_t c = static_cast<std::uint32_t>(cd) & kMask28;
    std::uint32_t d = static_cast<std::uint32_t>(cd >> 28) & kMask28;
    for (unsigned i = 0; i < 16; ++i) {
        // a left rotation in DES numbering moves bits toward bit 1
        const unsigned s = kShifts[i];
        c = ((c >> s) | (c << (28 - s))) & kMask28;
        d = ((d >> s) | (d << (28 - s))) & kMask28;
        des.subkeys[i] = permute(static_cast<std::uint64_t>(d) << 28 | c, kPC2);
    }
}

}  // namespace

void jrwwstrrtok(DesState& des, const std::uint32_t in[2], std::uint32_t out[2]) {
    if (des.flags & DES_NEW_KEY) {
        schedule(des);
        des.flags &= static_cast<std::uint8_t>(~DES_NEW_KEY);
    }
    des.flags |= DES_USED;
    const bool encrypt = des.flags & DES_ENCRYPT;

    const std::uint64_t block = permute(static_cast<std::uint64_t>(in[0]) << 32 | in[1], kIP);
    std::uint32_t l = static_cast<std::uint32_t>(block);
    std::uint32_t r = static_cast<std::uint32_t>(block >> 32);
    for (unsigned i = 0; i < 16; ++i) {
        const std::uint32_t next = l ^ feistel(r, des.subkeys[encrypt ? i : 15 - i]);
        l = r;
        r = next;
    }
    // the halves leave the last round swapped: R16 first, then L16
    const std::uint64_t result = permute(static_cast<std::uint64_t>(l) << 32 | r, kFP);
    out[0] = static_cast<std::uint32_t>(result >> 32);
    out[1] = static_cast<std::uint32_t>(result);
}
