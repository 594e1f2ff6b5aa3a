/*
 * Checks the public cipher entry points that work on a context. It covers which kinds are
 * accepted, what a freshly allocated context holds, and which argument errors the key-block calls
 * return. Contexts come from jrbuflength and go back through jrbufscanZTcharex with the same kind,
 * and every context a test obtains is released at its end.
 */
#include "packet/cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "packet/cipher_internal.h"
#include "runtime/ztmm.h"

// jrbuflastZTchar answers 768. Among the kinds tried, including the neighbours 511/513 and
// 767/769, jrbufread accepts only 512 and 768.
TEST(CipherKinds, CurrentAndSupported) {
    EXPECT_EQ(jrbuflastZTchar(), 768);
    for (std::uint16_t kind : {0, 1, 60, 511, 513, 767, 769, 0xFFFF})
        EXPECT_EQ(jrbufread(kind), CIPHER_BAD_KIND) << kind;
    EXPECT_EQ(jrbufread(512), CIPHER_OK);
    EXPECT_EQ(jrbufread(768), CIPHER_OK);
}

// Unknown kinds give a null context. A known kind gives a block whose ZtmmSize_ is exactly its
// context struct's size, with kind set, the handle pointing back at the block itself, and the
// other checked fields zero.
TEST(CipherContexts, AllocatedZeroedWithTheirKindAndHandle) {
    EXPECT_EQ(jrbuflength(0), nullptr);
    EXPECT_EQ(jrbuflength(600), nullptr);

    void* c512 = jrbuflength(512);
    ASSERT_NE(c512, nullptr);
    EXPECT_EQ(ZtmmSize_(c512), sizeof(CipherCtx512));
    auto* a = static_cast<CipherCtx512*>(c512);
    EXPECT_EQ(a->kind, 512);
    EXPECT_EQ(cipher_handle(*a), c512);
    EXPECT_EQ(a->key_a | a->key_b | a->seed | a->block_size | a->flags, 0u);

    void* c768 = jrbuflength(768);
    ASSERT_NE(c768, nullptr);
    EXPECT_EQ(ZtmmSize_(c768), sizeof(CipherCtx768));
    auto* b = static_cast<CipherCtx768*>(c768);
    EXPECT_EQ(b->kind, 768);
    EXPECT_EQ(cipher_handle(*b), c768);
    const unsigned char zero[32] = {};
    EXPECT_EQ(std::memcmp(b->h, zero, 32), 0);
    EXPECT_EQ(b->stamp, 0u);

    jrbufscanZTcharex(512, c512);
    jrbufscanZTcharex(768, c768);
    // A null 768 context is also handed to the release call, and the test expects that call to
    // return normally.
    jrbufscanZTcharex(768, nullptr);
}

TEST(CipherArguments, KeyBlockEntryPointsCheckTheirArguments) {
    void* ctx = jrbuflength(768);
    void* other = jrbuflength(512);
    ASSERT_NE(ctx, nullptr);
    ASSERT_NE(other, nullptr);
    const unsigned char pw[] = "pw";
    unsigned char kb[128] = {};
    std::uint16_t size, flags;

    // Each call breaks one argument of an otherwise valid call. The breaks are a bad kind, a null
    // context, a null key block, a null password with nonzero length, and a 512 context given to a
    // 768 call.
    EXPECT_EQ(jrbuffirstZTcode(1, 2, 0, 2, nullptr, pw, kb, ctx), CIPHER_BAD_KIND);
    EXPECT_EQ(jrbuffirstZTcode(768, 2, 0, 2, nullptr, pw, kb, nullptr), CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbuffirstZTcode(768, 2, 0, 2, nullptr, pw, nullptr, ctx), CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbuffirstZTcode(768, 2, 0, 2, nullptr, nullptr, kb, ctx), CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbuffirstZTcode(768, 2, 0, 2, nullptr, pw, kb, other), CIPHER_WRONG_CONTEXT);
    // an empty password needs no bytes
    EXPECT_EQ(jrbuffirstZTcode(768, 0, 0, 2, nullptr, nullptr, kb, ctx), CIPHER_OK);

    EXPECT_EQ(jrbufreadex(1, 0, &size, &flags, nullptr, kb, ctx, nullptr), CIPHER_BAD_KIND);
    EXPECT_EQ(jrbufreadex(768, 0, &size, &flags, nullptr, kb, nullptr, nullptr),
              CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbufreadex(768, 0, nullptr, &flags, nullptr, kb, ctx, nullptr),
              CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbufreadex(768, 0, &size, nullptr, nullptr, kb, ctx, nullptr), CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbufreadex(768, 0, &size, &flags, nullptr, nullptr, ctx, nullptr),
              CIPHER_NULL_ARGUMENT);
    // With a nonzero second argument, the call is refused as CIPHER_NULL_ARGUMENT. With 0 and the
    // same null pointers, the final call succeeds.
    EXPECT_EQ(jrbufreadex(768, 2, &size, &flags, nullptr, kb, ctx, nullptr), CIPHER_NULL_ARGUMENT);
    EXPECT_EQ(jrbufreadex(512, 0, &size, &flags, nullptr, kb, ctx, nullptr), CIPHER_WRONG_CONTEXT);
    EXPECT_EQ(jrbufreadex(768, 0, &size, &flags, nullptr, kb, ctx, nullptr), CIPHER_OK);

    jrbufscanZTcharex(768, ctx);
    jrbufscanZTcharex(512, other);
}
