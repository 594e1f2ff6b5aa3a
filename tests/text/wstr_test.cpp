/*
 * Checks the byte-string and 16-bit-unit string routines against their expected results.
 * Comparisons treat bytes as unsigned, searches never return the terminator, and the bounded copy
 * pads with zeros but leaves no terminator when full. Overlapping copies behave as memmove, and
 * integer parsing and lengths saturate instead of wrapping.
 */
#include "text/wstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(Wstr, ComparesBytesAsUnsigned) {
    EXPECT_LT(wstrcmp("a", "\xE9"), 0);
    EXPECT_EQ(wstrcmp("abc", "abc"), 0);
    EXPECT_GT(wstrcmp("abd", "abc"), 0);
    EXPECT_EQ(wstrncmp("abc", "xyz", 0), 0);
    // A zero or negative count compares nothing, so both calls report equal.
    EXPECT_EQ(wstrncmp("abc", "xyz", -3), 0);
    EXPECT_EQ(wstrncmp("abcX", "abcY", 3), 0);
    EXPECT_LT(wstrncmp("a", "\xE9", 1), 0);
}

TEST(Wstr, SearchNeverFindsTheTerminator) {
    const char* s = "hello";
    EXPECT_EQ(wstrchr(s, 0), nullptr);
    EXPECT_EQ(wstrrchr(s, 0), nullptr);
    EXPECT_EQ(wstrrchr("", 'a'), nullptr);
    EXPECT_EQ(wstrchr(s, 'l'), s + 2);
    EXPECT_EQ(wstrrchr(s, 'l'), s + 3);
    const WUnit ws[] = {0x41, 0x0142, 0x41, 0};
    EXPECT_EQ(wwstrchr(ws, 0), nullptr);
    EXPECT_EQ(wwstrrchr(ws, 0), nullptr);
    EXPECT_EQ(wwstrchr(ws, 0x41), ws);
    EXPECT_EQ(wwstrrchr(ws, 0x41), ws + 2);
    // Three units before the terminator give 6, so the length is counted in bytes.
    EXPECT_EQ(wwstrlen(ws), 6);
}

TEST(Wstr, NcpyFillsAndLeavesNoTerminatorWhenFull) {
    char buf[8];
    std::memset(buf, 'Z', sizeof buf);
    wstrncpy(buf, "abcdef", 3);
    EXPECT_EQ(std::memcmp(buf, "abcZ", 4), 0);
    wstrncpy(buf, "ab", 6);
    // Copying "ab" with a count of 6 zero-fills bytes 2 through 5, and byte 6 keeps the 'Z' from
    // before.
    EXPECT_EQ(std::memcmp(buf, "ab\0\0\0\0Z", 7), 0);
    WUnit wbuf[5] = {9, 9, 9, 9, 9};
    const WUnit ws[] = {1, 2, 0};
    wwstrncpy(wbuf, ws, 4);
    EXPECT_EQ(wbuf[1], 2);
    EXPECT_EQ(wbuf[2], 0);
    EXPECT_EQ(wbuf[3], 0);
    EXPECT_EQ(wbuf[4], 9);
}

TEST(Wstr, MemcpyOverlapsAsMemmove) {
    char buf[] = "abcdefgh";
    wmemcpy(buf + 2, buf, 5);
    // Source and destination overlap here: "abcde" lands at offset 2 intact, giving "ab" + "abcde"
    // + "h".
    EXPECT_STREQ(buf, "ababcdeh");
    wmemcpy(buf, buf + 3, 4);
    EXPECT_STREQ(buf, "bcdecdeh");
    wmemset(buf, 'x', 0);
    EXPECT_EQ(buf[0], 'b');
    wbzero(buf, 2);
    EXPECT_EQ(buf[1], 0);
}

TEST(Wstr, CopyCatAtoi) {
    char buf[16];
    EXPECT_EQ(wstrcpy(buf, "ab"), buf);
    EXPECT_EQ(wstrcat(buf, "cd"), buf);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(wstrlen(buf), 4);
    EXPECT_EQ(watoi("  -42x"), -42);
    EXPECT_EQ(watoi("+7"), 7);
    EXPECT_EQ(watoi("abc"), 0);
    // A value too large for int clamps to 2147483647.
    EXPECT_EQ(watoi("99999999999999"), 2147483647);
}

TEST(Wstr, LengthsPastSixteenBitsSaturate) {
    // Used to wrap the 16-bit index and never reach the terminator.
    std::string big(70000, 'x');
    EXPECT_EQ(wstrlen(big.c_str()), 0xFFFF);
    std::vector<WUnit> wbig(40000, 0x41);
    wbig.push_back(0);
    // The 40000 units report 0xFFFE, the saturated figure for unit strings.
    EXPECT_EQ(wwstrlen(wbig.data()), 0xFFFE);
    std::string cat(70000, 'y');
    cat.resize(70010, '\0');
    // The terminator at offset 70000 must still be found, so "z" lands there.
    wstrcat(cat.data(), "z");
    EXPECT_EQ(cat[70000], 'z');
    EXPECT_EQ(cat[70001], '\0');
}
