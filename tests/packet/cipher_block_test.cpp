/*
 * Tests jrbufretouch, the block transform for kinds 512 and 768, on pattern buffers. pair gives
 * each test a writer context from jrbuflength that makes a 128-byte key block with
 * jrbuffirstZTcode, and a reader that gets its key by checking that block with jrbufreadex. SetUp
 * swaps the engine clock for fixed_now and TearDown puts it back. TearDown also frees every
 * context handed out by fresh, so contexts from earlier pair calls in a test stay usable until the
 * test ends.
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

// Every clock read returns the same value, so blocks made with the same inputs are identical in
// every run and the frozen hex stays reproducible.
std::uint32_t fixed_now() {
    return 0x5F5E1234;
}

// Lower-case hex, two digits per byte with the high nibble first, to match the frozen strings.
std::string hex(const unsigned char* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Byte i is (i * 37 + 11) mod 256, so the pattern starts 11, 48, 85. Neighbouring bytes and words
// differ, so a transform that leaves a word unchanged is visible.
std::vector<unsigned char> pattern(std::size_t n) {
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 37 + 11);
    return v;
}

// A writer's context set up by making a key block, and a reader's set up
// by checking the password against it.
class CipherBlock : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = cipher_engine().now;
        cipher_engine().now = fixed_now;
    }
    void TearDown() override {
        cipher_engine().now = saved_;
        for (auto& [kind, ctx] : contexts_) jrbufscanZTcharex(kind, ctx);
    }
    // Stores the kind with each context, since freeing takes the kind as well.
    void* fresh(std::uint16_t kind) {
        void* ctx = jrbuflength(kind);
        EXPECT_NE(ctx, nullptr);
        contexts_.push_back({kind, ctx});
        return ctx;
    }
    // Sets writer_ and reader_ for a kind, flags and block size.
    void pair(std::uint16_t kind, std::uint16_t flags = CIPHER_FLAG_ENCIPHERED,
              std::uint16_t size = 0, const std::string& password = "block password") {
        writer_ = fresh(kind);
        reader_ = fresh(kind);
        const auto* pw = reinterpret_cast<const unsigned char*>(password.data());
        const auto len = static_cast<std::uint32_t>(password.size());
        // The writer makes the key block and the reader must accept it with the same password.
        // Returned size and flags are not used here.
        unsigned char kb[128];
        ASSERT_EQ(jrbuffirstZTcode(kind, len, size, flags, nullptr, pw, kb, writer_), CIPHER_OK);
        std::uint16_t got_size, got_flags;
        ASSERT_EQ(jrbufreadex(kind, len, &got_size, &got_flags, pw, kb, reader_, nullptr),
                  CIPHER_OK);
    }
    void* writer_ = nullptr;
    void* reader_ = nullptr;

  private:
    std::uint32_t (*saved_)() = nullptr;
    std::vector<std::pair<std::uint16_t, void*>> contexts_;
};

}  // namespace

// Each case enciphers with mode 1 on the writer and requires a change, then restores with mode 0
// on the reader. Mode 2 on the reader is undone by mode 0 on the writer. Lengths run from 12 bytes
// for kind 512 up to 4096, including fixed sizes equal to the length.
TEST_F(CipherBlock, DecipheringGivesTheBytesBack) {
    struct Case {
        std::uint16_t kind, flags, size;
        std::uint32_t length;
    };
    const Case cases[] = {
        {768, CIPHER_FLAG_ENCIPHERED, 0, 64},   {768, CIPHER_FLAG_ENCIPHERED, 0, 512},
        {768, CIPHER_FLAG_ENCIPHERED, 0, 4096}, {768, CIPHER_FLAG_FIXED_SIZE, 4096, 4096},
        {768, CIPHER_FLAG_BLOCK64, 0, 64},      {512, CIPHER_FLAG_ENCIPHERED, 0, 12},
        {512, CIPHER_FLAG_ENCIPHERED, 0, 16},   {512, CIPHER_FLAG_ENCIPHERED, 0, 512},
        {512, CIPHER_FLAG_FIXED_SIZE, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.length << " flags " << c.flags);
        pair(c.kind, c.flags, c.size);
        const std::vector<unsigned char> plain = pattern(c.length);
        std::vector<unsigned char> data = plain;
        ASSERT_EQ(jrbufretouch(c.kind, 1, c.length, data.data(), writer_), CIPHER_OK);
        EXPECT_NE(data, plain);
        ASSERT_EQ(jrbufretouch(c.kind, 0, c.length, data.data(), reader_), CIPHER_OK);
        EXPECT_EQ(data, plain);
        // the writer's context deciphers as well, and again and again
        ASSERT_EQ(jrbufretouch(c.kind, 2, c.length, data.data(), reader_), CIPHER_OK);
        ASSERT_EQ(jrbufretouch(c.kind, 0, c.length, data.data(), writer_), CIPHER_OK);
        EXPECT_EQ(data, plain);
    }
}

// Of a 12-byte kind-512 block, the first and last 4-byte words change and the middle word, bytes 4
// to 7, stays as it was.
TEST_F(CipherBlock, Kind512ShortBlockChangesOnlyFirstAndLastWord) {
    pair(512);
    std::vector<unsigned char> data = pattern(12);
    const std::vector<unsigned char> plain = data;
    ASSERT_EQ(jrbufretouch(512, 1, 12, data.data(), writer_), CIPHER_OK);
    EXPECT_NE(std::memcmp(data.data(), plain.data(), 4), 0);
    EXPECT_EQ(std::memcmp(data.data() + 4, plain.data() + 4, 4), 0);
    EXPECT_NE(std::memcmp(data.data() + 8, plain.data() + 8, 4), 0);
}

TEST_F(CipherBlock, EveryWordDependsOnTheKey) {
    // enciphered under two passwords, a 512-byte block differs in every
    // word (kind 512 leaves the word before the last as it is)
    for (std::uint16_t kind : {CIPHER_KIND_512, CIPHER_KIND_768}) {
        pair(kind);
        // pair overwrites writer_, so the first writer is kept here; both remain alive until
        // TearDown.
        void* first = writer_;
        pair(kind, CIPHER_FLAG_ENCIPHERED, 0, "block passwore");
        std::vector<unsigned char> a = pattern(512), b = a;
        ASSERT_EQ(jrbufretouch(kind, 1, 512, a.data(), first), CIPHER_OK);
        ASSERT_EQ(jrbufretouch(kind, 1, 512, b.data(), writer_), CIPHER_OK);
        // 128 little-endian words of 4 bytes cover the 512-byte block, and changing one password
        // character must alter each checked word.
        for (unsigned w = 0; w < 128; ++w) {
            if (kind == CIPHER_KIND_512 && w == 126) continue;
            EXPECT_NE(le::get32(a.data() + 4 * w), le::get32(b.data() + 4 * w))
                << kind << " word " << w;
        }
    }
}

// Kind 512 refuses 0, 8, 13 and 14 bytes, and kind 768 refuses 0, 32, 100 and 580 bytes. A fixed
// size larger than the length, or BLOCK64 with 60 bytes, is refused too.
TEST_F(CipherBlock, RefusesSizesItCannotHandle) {
    struct Case {
        std::uint16_t kind, flags, size;
        std::uint32_t length;
    };
    const Case cases[] = {
        {512, 0, 0, 0},
        {512, 0, 0, 8},
        {512, 0, 0, 14},
        {512, 0, 0, 13},
        {768, 0, 0, 0},
        {768, 0, 0, 32},
        {768, 0, 0, 100},
        {768, 0, 0, 576 + 4},
        // a fixed size larger than the buffer given
        {512, CIPHER_FLAG_FIXED_SIZE, 512, 256},
        {768, CIPHER_FLAG_FIXED_SIZE, 512, 448},
        {768, CIPHER_FLAG_BLOCK64, 0, 60},
    };
    for (const Case& c : cases) {
        pair(c.kind, c.flags, c.size);
        // The buffer is one byte longer than the length, and the comparison with before covers
        // that byte as well.
        std::vector<unsigned char> data = pattern(c.length + 1);
        const std::vector<unsigned char> before = data;
        EXPECT_EQ(jrbufretouch(c.kind, 1, c.length, data.data(), writer_), CIPHER_BAD_BLOCK_SIZE)
            << c.kind << " " << c.length;
        EXPECT_EQ(data, before);
    }
}

// With a fixed size, or BLOCK64's 64 bytes, only the first touched bytes of a 512-byte buffer may
// change; the reader then restores the whole buffer.
TEST_F(CipherBlock, FixedSizesTakeOnlyTheirBytes) {
    struct Case {
        std::uint16_t kind, flags, size, touched;
    };
    const Case cases[] = {
        {512, CIPHER_FLAG_FIXED_SIZE, 16, 16},
        {768, CIPHER_FLAG_FIXED_SIZE, 128, 128},
        {768, CIPHER_FLAG_BLOCK64, 0, 64},
    };
    for (const Case& c : cases) {
        pair(c.kind, c.flags, c.size);
        std::vector<unsigned char> data = pattern(512);
        const std::vector<unsigned char> plain = data;
        ASSERT_EQ(jrbufretouch(c.kind, 1, 512, data.data(), writer_), CIPHER_OK);
        EXPECT_TRUE(std::equal(data.begin() + c.touched, data.end(), plain.begin() + c.touched));
        ASSERT_EQ(jrbufretouch(c.kind, 0, 512, data.data(), reader_), CIPHER_OK);
        EXPECT_EQ(data, plain);
    }
}

// Two contexts straight from jrbuflength, with no key block made, still round-trip data between
// each other for both kinds.
TEST_F(CipherBlock, FreshContextsWorkWithZeroKeys) {
    for (std::uint16_t kind : {CIPHER_KIND_512, CIPHER_KIND_768}) {
        void* a = fresh(kind);
        void* b = fresh(kind);
        std::vector<unsigned char> data = pattern(128);
        const std::vector<unsigned char> plain = data;
        ASSERT_EQ(jrbufretouch(kind, 1, 128, data.data(), a), CIPHER_OK);
        EXPECT_NE(data, plain);
        ASSERT_EQ(jrbufretouch(kind, 0, 128, data.data(), b), CIPHER_OK);
        EXPECT_EQ(data, plain);
    }
}

// Null data or a null context gives CIPHER_NULL_ARGUMENT. A context of the other kind, or the
// right context named with the wrong kind, gives CIPHER_WRONG_CONTEXT. Kind 700 gives
// CIPHER_BAD_KIND.
TEST_F(CipherBlock, RefusesBadArguments) {
    pair(768);
    void* other = fresh(512);
    unsigned char data[64] = {};
    EXPECT_EQ(jrbufretouch(768, 1, 64, nullptr, writer_), CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbufretouch(768, 1, 64, data, nullptr), CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbufretouch(768, 1, 64, data, other), CIPHER_WRONG_CONTEXT);
    EXPECT_EQ(jrbufretouch(512, 1, 64, data, writer_), CIPHER_WRONG_CONTEXT);
    EXPECT_EQ(jrbufretouch(700, 1, 64, data, writer_), CIPHER_BAD_KIND);
}

// Blocks enciphered once with the engine's fixed constants; they must never
// change.
TEST_F(CipherBlock, FrozenEncipheredBlocks) {
    // The fixed size equals the buffer, so all 128 (and later 32) bytes are enciphered. The hex
    // depends on the password, the fixed clock and the pattern.
    pair(768, CIPHER_FLAG_ENCIPHERED | CIPHER_FLAG_FIXED_SIZE, 128);
    std::vector<unsigned char> data = pattern(128);
    ASSERT_EQ(jrbufretouch(768, 1, 128, data.data(), writer_), CIPHER_OK);
    EXPECT_EQ(hex(data.data(), 128),
              "6e0bc45023e8c6b2e57530d13ebb34e0eed68698d220bbab4ba8ad19c2b03e17"
              "134abe1a43ba0e6a53d8d6a24884b9ffd3f7671785c3c557c2508b5bfec696a8"
              "91f3b8f714574bb7ed02dced3a4764d34b8be985b247d7e771eec565f25d354f"
              "5d1c06862040bebdef8618801896b37b420ec63c9b46c0999764c096aa5ef3c0");
    pair(512, CIPHER_FLAG_ENCIPHERED | CIPHER_FLAG_FIXED_SIZE, 32);
    data = pattern(32);
    ASSERT_EQ(jrbufretouch(512, 1, 32, data.data(), writer_), CIPHER_OK);
    EXPECT_EQ(hex(data.data(), 32),
              "7514a0103d608c0cd1bfe5d85ff6bd16ef66a6c763876ead83a8cdf29dd73e69");
}
