/*
 * Tests key blocks made by jrbuffirstZTcode and checked by jrbufreadex for kinds 512 and 768. It
 * covers password acceptance and refusal, length limits, flipped bits, the flags, size, validity
 * and attached data carried by a block, and frozen outputs. The fixture swaps the engine clock for
 * fixed_now, which returns g_clock as set in SetUp. make and check each take a new context unless
 * one is passed in, and every context is recorded so TearDown frees it with its kind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "packet/cipher.h"
#include "packet/cipher_internal.h"
#include "runtime/le.h"

namespace {

// A plain global so a test can compare a value read from a block, such as the stamp, with the
// clock the fixture set.
std::uint32_t g_clock = 0;
std::uint32_t fixed_now() {
    return g_clock;
}

// Key blocks carry the time they were made: the tests set the clock.
class CipherKeyBlock : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = cipher_engine().now;
        cipher_engine().now = fixed_now;
        g_clock = 0x5F5E1234;
    }
    void TearDown() override {
        cipher_engine().now = saved_;
        for (auto& [kind, ctx] : contexts_) jrbufscanZTcharex(kind, ctx);
    }
    void* context(std::uint16_t kind) {
        void* ctx = jrbuflength(kind);
        EXPECT_NE(ctx, nullptr);
        contexts_.push_back({kind, ctx});
        return ctx;
    }
    // ctx defaults to a new context of kind; a test passes its own when it needs to inspect or
    // reuse the context afterwards.
    ZtioResult make(std::uint16_t kind, const std::string& pw, unsigned char* kb,
                    std::uint16_t flags = CIPHER_FLAG_ENCIPHERED, std::uint16_t size = 0,
                    const CipherValidity* validity = nullptr, void* ctx = nullptr) {
        if (!ctx) ctx = context(kind);
        return jrbuffirstZTcode(kind, static_cast<std::uint32_t>(pw.size()), size, flags, validity,
                                reinterpret_cast<const unsigned char*>(pw.data()), kb, ctx);
    }
    ZtioResult check(std::uint16_t kind, const std::string& pw, const unsigned char* kb,
                     std::uint16_t* size_out = nullptr, std::uint16_t* flags_out = nullptr,
                     CipherValidity* validity = nullptr, void* ctx = nullptr) {
        if (!ctx) ctx = context(kind);
        // 0xEEEE is prefilled so an output jrbufreadex does not write shows up as that value
        // instead of an accidental match.
        std::uint16_t size = 0xEEEE, flags = 0xEEEE;
        const ZtioResult r =
            jrbufreadex(kind, static_cast<std::uint32_t>(pw.size()), &size, &flags,
                        reinterpret_cast<const unsigned char*>(pw.data()), kb, ctx, validity);
        if (size_out) *size_out = size;
        if (flags_out) *flags_out = flags;
        return r;
    }

  private:
    std::uint32_t (*saved_)() = nullptr;
    std::vector<std::pair<std::uint16_t, void*>> contexts_;
};

// Printable and deterministic: character i is '!' plus (7i mod 90), so the password starts "!(/";
// length 0 gives an empty string.
std::string password_of(unsigned n) {
    std::string s;
    for (unsigned i = 0; i < n; ++i) s += static_cast<char>('!' + (i * 7) % 90);
    return s;
}

std::string hex(const unsigned char* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Both kinds, used by tests that must hold for each.
constexpr std::uint16_t kKinds[] = {CIPHER_KIND_512, CIPHER_KIND_768};

}  // namespace

// For lengths 0 to 64, the block checks with its own password, returns size 0, and returns the
// flags with CIPHER_FLAG_ENGINE added. Flipping the low bit of the last character, or the 0x20 bit
// of the first for longer passwords, gives CIPHER_WRONG_PASSWORD.
TEST_F(CipherKeyBlock, AcceptsItsPasswordAndRefusesOthers) {
    for (std::uint16_t kind : kKinds)
        for (unsigned len : {0u, 1u, 8u, 63u, 64u}) {
            SCOPED_TRACE(testing::Message() << kind << " length " << len);
            const std::string pw = password_of(len);
            unsigned char kb[128];
            ASSERT_EQ(make(kind, pw, kb), CIPHER_OK);
            std::uint16_t size, flags;
            EXPECT_EQ(check(kind, pw, kb, &size, &flags), CIPHER_OK);
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(flags, CIPHER_FLAG_ENCIPHERED | CIPHER_FLAG_ENGINE);

            std::string other = pw.empty() ? "x" : pw;
            other[other.size() - 1] ^= 1;
            EXPECT_EQ(check(kind, other, kb), CIPHER_WRONG_PASSWORD);
            if (len > 1) {
                other = pw;
                other[0] ^= 0x20;
                EXPECT_EQ(check(kind, other, kb), CIPHER_WRONG_PASSWORD);
            }
        }
}

// Kind 512 counts the length as well as the characters, so "secret" with one trailing NUL matches
// neither no NUL nor two.
TEST_F(CipherKeyBlock, Kind512RefusesTheRightCharactersAtAnotherLength) {
    unsigned char kb[128];
    ASSERT_EQ(make(512, std::string("secret\0", 7), kb), CIPHER_OK);
    EXPECT_EQ(check(512, "secret", kb), CIPHER_WRONG_PASSWORD);
    EXPECT_EQ(check(512, std::string("secret\0\0", 8), kb), CIPHER_WRONG_PASSWORD);
    EXPECT_EQ(check(512, std::string("secret\0", 7), kb), CIPHER_OK);
}

// 64 bytes is the longest length accepted above; at 65 both make and check give
// CIPHER_PASSWORD_TOO_LONG.
TEST_F(CipherKeyBlock, PasswordOf65BytesIsRefused) {
    const std::string pw = password_of(65);
    for (std::uint16_t kind : kKinds) {
        unsigned char kb[128] = {};
        EXPECT_EQ(make(kind, pw, kb), CIPHER_PASSWORD_TOO_LONG);
        EXPECT_EQ(check(kind, pw, kb), CIPHER_PASSWORD_TOO_LONG);
    }
}

// Each of the 992 bits of words 0 to 30 is flipped alone and restored, and every flip must give
// CIPHER_DAMAGED rather than a password error; so must the top bit of byte 127. One context serves
// every check.
TEST_F(CipherKeyBlock, Kind768AnyFlippedBitOfWords0To30IsDamage) {
    unsigned char kb[128];
    ASSERT_EQ(make(768, "flip me", kb), CIPHER_OK);
    void* ctx = context(768);
    for (unsigned bit = 0; bit < 31 * 32; ++bit) {
        // bit / 8 picks the byte and bit % 8 the bit: bit 37 is bit 5 of byte 4.
        kb[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        ASSERT_EQ(check(768, "flip me", kb, nullptr, nullptr, nullptr, ctx), CIPHER_DAMAGED)
            << "bit " << bit;
        kb[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    }
    // a flipped check word is damage as well
    kb[127] ^= 0x80;
    EXPECT_EQ(check(768, "flip me", kb, nullptr, nullptr, nullptr, ctx), CIPHER_DAMAGED);
}

TEST_F(CipherKeyBlock, Kind512FlippedBitsAreNeverAccepted) {
    unsigned char kb[128];
    ASSERT_EQ(make(512, "flip me", kb), CIPHER_OK);
    void* ctx = context(512);
    // 1024 bits cover all 128 bytes of the block.
    for (unsigned bit = 0; bit < 32 * 32; ++bit) {
        kb[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        const ZtioResult r = check(512, "flip me", kb, nullptr, nullptr, nullptr, ctx);
        // words 0 to 29 and 31 are covered by the check word; a change of
        // word 30 also moves the generator seed and so fails the password
        if (bit / 32 != 30)
            ASSERT_EQ(r, CIPHER_DAMAGED) << "bit " << bit;
        else
            ASSERT_NE(r, CIPHER_OK) << "bit " << bit;
        kb[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    }
}

// Flags, a fixed block size and validity given to make come back from check unchanged, with
// CIPHER_FLAG_ENGINE added to the flags.
TEST_F(CipherKeyBlock, CarriesFlagsBlockSizeAndValidity) {
    const CipherValidity validity{400, 23, 59};
    struct Case {
        std::uint16_t kind, flags, size;
    };
    const Case cases[] = {
        {512, CIPHER_FLAG_ENCIPHERED | CIPHER_FLAG_FIXED_SIZE, 16},
        {512, CIPHER_FLAG_FIXED_SIZE | CIPHER_FLAG_REFUSED, 512},
        {768, CIPHER_FLAG_ENCIPHERED | CIPHER_FLAG_FIXED_SIZE, 512},
        {768, CIPHER_FLAG_FIXED_SIZE | CIPHER_FLAG_BLOCK64, 64},
    };
    for (const Case& c : cases) {
        unsigned char kb[128];
        ASSERT_EQ(make(c.kind, "pw", kb, c.flags, c.size, &validity), CIPHER_OK);
        std::uint16_t size, flags;
        CipherValidity got{};
        ASSERT_EQ(check(c.kind, "pw", kb, &size, &flags, &got), CIPHER_OK);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(flags, c.flags | CIPHER_FLAG_ENGINE);
        EXPECT_EQ(got.days, 400);
        EXPECT_EQ(got.hours, 23);
        EXPECT_EQ(got.minutes, 59);
    }
    // without a fixed size the size given is not stored
    unsigned char kb[128];
    ASSERT_EQ(make(768, "pw", kb, CIPHER_FLAG_ENCIPHERED, 512), CIPHER_OK);
    std::uint16_t size;
    ASSERT_EQ(check(768, "pw", kb, &size), CIPHER_OK);
    EXPECT_EQ(size, 0u);
}

// With CIPHER_FLAG_ATTACHED, the maker's 64 attached bytes reach a separate reader context through
// the block. The reader also receives the clock value as stamp and the same 32 bytes of h.
TEST_F(CipherKeyBlock, Kind768CarriesTheAttachedData) {
    // The attached bytes run from 200 down to 137, so a shifted or partial copy fails the
    // comparison.
    auto* maker = static_cast<CipherCtx768*>(context(768));
    for (unsigned i = 0; i < 64; ++i) maker->attached[i] = static_cast<unsigned char>(200 - i);
    unsigned char kb[128];
    ASSERT_EQ(make(768, "data", kb, CIPHER_FLAG_ATTACHED, 0, nullptr, maker), CIPHER_OK);
    auto* reader = static_cast<CipherCtx768*>(context(768));
    ASSERT_EQ(check(768, "data", kb, nullptr, nullptr, nullptr, reader), CIPHER_OK);
    EXPECT_EQ(std::memcmp(reader->attached, maker->attached, 64), 0);
    EXPECT_EQ(reader->stamp, g_clock);
    EXPECT_EQ(std::memcmp(reader->h, maker->h, 32), 0);
}

TEST_F(CipherKeyBlock, RefusesBlockSizesItCannotStore) {
    struct Case {
        std::uint16_t kind, size;
    };
    const Case cases[] = {{512, 0}, {512, 12}, {512, 18}, {768, 0}, {768, 32}, {768, 100}};
    // make refuses fixed sizes 0, 12 and 18 for kind 512, and 0, 32 and 100 for kind 768.
    for (const Case& c : cases) {
        unsigned char kb[128];
        EXPECT_EQ(make(c.kind, "pw", kb, CIPHER_FLAG_FIXED_SIZE, c.size), CIPHER_BAD_BLOCK_SIZE)
            << c.kind << " " << c.size;
    }
    // a stored size of 12 in a kind-512 block (made by hand: with an empty
    // password no check value is compared)
    unsigned char record[120] = {};
    // The record holds the clock at offset 0, the flags at 8 and the size at 16, all
    // little-endian. jrwwstrchrn with a value-initialised CipherCtx512 writes the key block for it
    // into kb.
    le::put32(record, g_clock);
    le::put16(record + 8, CIPHER_FLAG_FIXED_SIZE);
    le::put16(record + 16, 12);
    CipherCtx512 maker{};
    unsigned char kb[128];
    jrwwstrchrn(maker, record, kb);
    EXPECT_EQ(check(512, "", kb), CIPHER_BAD_BLOCK_SIZE);
    // The same record with size 20 is accepted and reports 20, whereas 12 was refused.
    le::put16(record + 16, 20);
    jrwwstrchrn(maker, record, kb);
    std::uint16_t size;
    EXPECT_EQ(check(512, "", kb, &size), CIPHER_OK);
    EXPECT_EQ(size, 20u);
}

// After a wrong password, or a damaged block, the context's bytes over its whole struct size must
// still equal those right after make.
TEST_F(CipherKeyBlock, RefusalLeavesTheContextAsItWas) {
    for (std::uint16_t kind : kKinds) {
        unsigned char kb[128];
        void* ctx = context(kind);
        ASSERT_EQ(make(kind, "right", kb, CIPHER_FLAG_ENCIPHERED, 0, nullptr, ctx), CIPHER_OK);
        const std::size_t size = kind == 512 ? sizeof(CipherCtx512) : sizeof(CipherCtx768);
        std::vector<unsigned char> before(static_cast<unsigned char*>(ctx),
                                          static_cast<unsigned char*>(ctx) + size);
        EXPECT_EQ(check(kind, "wrong", kb, nullptr, nullptr, nullptr, ctx), CIPHER_WRONG_PASSWORD);
        // Flips the low bit of byte 5, in the block's first word, so the right password now meets
        // a damaged block.
        kb[5] ^= 1;
        EXPECT_EQ(check(kind, "right", kb, nullptr, nullptr, nullptr, ctx), CIPHER_DAMAGED);
        EXPECT_EQ(std::memcmp(before.data(), ctx, size), 0) << kind;
    }
}

// The key blocks below were made once with the engine's fixed constants and
// the clock at 0x5F5E1234.  They must never change: files made with the
// engine depend on them.
TEST_F(CipherKeyBlock, FrozenKeyBlocks) {
    const CipherValidity validity{30, 12, 0};
    unsigned char kb[128];
    ASSERT_EQ(make(768, "pinned password", kb, CIPHER_FLAG_ENCIPHERED | CIPHER_FLAG_FIXED_SIZE, 512,
                   &validity),
              CIPHER_OK);
    EXPECT_EQ(hex(kb, 128),
              "57f185f306c2dc16636286e33cc69f2598dab096d18391e650cc18cb6a0a2604"
              "466959fbedf7d061bb921f7f16e66f9ad4c2ac266d6d66ebeeaf92ab45d3e2a3"
              "b36708c931708e7721727d0c5e7f131804570bd3ed1bbbe833c7092387887795"
              "09550c47360f4bfc6a8d788fc8b025f547bdcd54f04345cad51f3ec7c9516966");
    // The same password in capitals under kind 512, so the two frozen blocks differ in both kind
    // and password.
    ASSERT_EQ(make(512, "PINNED PASSWORD", kb, CIPHER_FLAG_ENCIPHERED | CIPHER_FLAG_FIXED_SIZE, 512,
                   &validity),
              CIPHER_OK);
    EXPECT_EQ(hex(kb, 128),
              "be82a7400c9bbf4862f75f85cacf0228fc01e854f1931f133acd1430abd5a099"
              "11b562eadc37fc3238fba592f20d9cea58453f8f5351eba029dd48c2fe005aa9"
              "9882302e8a420a57483957076358c809f2af0292708dda8be38ea21a8420be16"
              "e257c9f58c005744080023641bf46e83e10dd5ad15397a4b8a90f91fc95f6c60");
}

// Each seed builds a block from two jrbufscanZTcode calls, writing at kb and kb + 64. Across 64
// seeds, neither kind may return CIPHER_OK for such a block.
TEST_F(CipherKeyBlock, GarbageKeyBlocksAreRefused) {
    unsigned char kb[128];
    for (unsigned seed = 0; seed < 64; ++seed) {
        jrbufscanZTcode(768, seed, kb);
        jrbufscanZTcode(512, seed, kb + 64);
        for (std::uint16_t kind : kKinds) EXPECT_NE(check(kind, "", kb), CIPHER_OK);
    }
}
