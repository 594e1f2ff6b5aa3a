#include <gtest/gtest.h>

#include <cstdint>

#include "packet/cipher_internal.h"

namespace {

// A block written the usual way, as 64 bits with the first bit on the left,
// in the two-word form: DES bit n is bit n - 1 of w1 for n <= 32 and bit
// n - 33 of w0 for n > 32.
struct Words {
    std::uint32_t w[2];  // w0, w1
};

Words to_words(std::uint64_t block) {
    Words out{{0, 0}};
    for (unsigned n = 1; n <= 64; ++n) {
        const std::uint32_t bit = static_cast<std::uint32_t>(block >> (64 - n)) & 1u;
        if (n <= 32)
            out.w[1] |= bit << (n - 1);
        else
            out.w[0] |= bit << (n - 33);
    }
    return out;
}

Words run(std::uint64_t key, std::uint64_t in, bool encrypt) {
    DesState des{};
    const Words k = to_words(key);
    des.key[0] = k.w[0];
    des.key[1] = k.w[1];
    des.flags = DES_NEW_KEY | (encrypt ? DES_ENCRYPT : 0);
    Words out{};
    jrwwstrrtok(des, to_words(in).w, out.w);
    return out;
}

struct Vector {
    std::uint64_t key, plain, cipher;
};

// Published known answers: the three blocks of the standard's worked
// example ("Now is the time for all "), the textbook example, and
// well-known checks of the all-zero and all-one keys.
constexpr Vector kVectors[] = {
    {0x0123456789ABCDEF, 0x4E6F772069732074, 0x3FA40E8A984D4815},
    {0x0123456789ABCDEF, 0x68652074696D6520, 0x6A271787AB8883F9},
    {0x0123456789ABCDEF, 0x666F7220616C6C20, 0x893D51EC4B563B53},
    {0x133457799BBCDFF1, 0x0123456789ABCDEF, 0x85E813540F0AB405},
    {0x0E329232EA6D0D73, 0x8787878787878787, 0x0000000000000000},
    {0x0000000000000000, 0x0000000000000000, 0x8CA64DE9C1B123A7},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x7359B2163E4EDC58},
    {0x0101010101010101, 0x95F8A5E5DD31D900, 0x8000000000000000},
};

}  // namespace

TEST(CipherDes, KnownAnswersBothWays) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(testing::Message() << std::hex << v.key << " " << v.plain);
        const Words want = to_words(v.cipher);
        const Words got = run(v.key, v.plain, true);
        EXPECT_EQ(got.w[0], want.w[0]);
        EXPECT_EQ(got.w[1], want.w[1]);
        const Words back = run(v.key, v.cipher, false);
        const Words plain = to_words(v.plain);
        EXPECT_EQ(back.w[0], plain.w[0]);
        EXPECT_EQ(back.w[1], plain.w[1]);
    }
}

TEST(CipherDes, WordConventionWrittenOut) {
    // The standard's example with its key, plain and cipher text given
    // directly as (w0, w1).
    DesState des{};
    des.key[0] = 0xF7B3D591;  // key bits 33..64, bit 33 lowest
    des.key[1] = 0xE6A2C480;  // key bits 1..32, bit 1 lowest
    des.flags = DES_NEW_KEY | DES_ENCRYPT;
    const std::uint32_t in[2] = {0x2E04CE96, 0x04EEF672};
    std::uint32_t out[2];
    jrwwstrrtok(des, in, out);
    EXPECT_EQ(out[0], 0xA812B219u);
    EXPECT_EQ(out[1], 0x517025FCu);
}

TEST(CipherDes, FlagByteSchedulesOnceAndMarksUse) {
    DesState des{};
    des.key[0] = 0x12345678;
    des.key[1] = 0x9ABCDEF0;
    des.flags = DES_NEW_KEY | DES_ENCRYPT;
    const std::uint32_t in[2] = {1, 2};
    std::uint32_t first[2], second[2];
    jrwwstrrtok(des, in, first);
    EXPECT_EQ(des.flags, DES_USED | DES_ENCRYPT);
    // the key words are no longer read once scheduled
    des.key[0] = des.key[1] = 0;
    jrwwstrrtok(des, in, second);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[1], second[1]);
    des.flags &= static_cast<std::uint8_t>(~DES_ENCRYPT);
    jrwwstrrtok(des, first, second);
    EXPECT_EQ(second[0], 1u);
    EXPECT_EQ(second[1], 2u);
}
