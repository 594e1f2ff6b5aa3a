/*
 * Checks the allocator's size limits and its free and realloc behaviour. Zero and 0xFFFC bytes are
 * refused, while 0xFFFB is granted and fully writable. A refused resize leaves the old block
 * intact, a grown block keeps its bytes, and free and realloc both accept null.
 */
#include "runtime/ztmm.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Ztmm, RefusesZeroAndOversizedBlocks) {
    EXPECT_EQ(ZtmmAlloc_(0), nullptr);
    EXPECT_EQ(ZtmmAlloc_(0xFFFC), nullptr);
    void* big = ZtmmAlloc_(0xFFFB);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(ZtmmSize_(big), 0xFFFBu);
    std::memset(big, 0xAB, 0xFFFB);
    EXPECT_EQ(ZtmmFree_(big), ZT_OK);
}

TEST(Ztmm, LockedLeavesHandleAndReallocKeepsOldBlockOnRefusal) {
    // The handle starts as a non-null dummy, so the next check shows that ZtmmAllocLocked_ writes
    // the block's address into it.
    void* h = reinterpret_cast<void*>(1);
    void* p = ZtmmAllocLocked_(10, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, h);
    std::memcpy(p, "abcdefghij", 10);
    EXPECT_EQ(ZtmmRealloc_(p, 0), nullptr);
    EXPECT_EQ(std::memcmp(p, "abcdefghij", 10), 0);
    void* q = ZtmmRealloc_(p, 20);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(ZtmmSize_(q), 20u);
    EXPECT_EQ(std::memcmp(q, "abcdefghij", 10), 0);
    ZtmmFree_(q);
    EXPECT_EQ(ZtmmFree_(nullptr), ZT_OK);
    void* r = ZtmmRealloc_(nullptr, 5);
    EXPECT_NE(r, nullptr);
    ZtmmFree_(r);
}
