/*
 * Exercises the zttbl lookup helpers against small tables built on the stack. The tables come in
 * several shapes: ranges indexed from a low key, lists that end at a 0xFF or 0xFFFF key, lists
 * with fixed miss values, fixed-width rows, and a two-level word-to-table lookup. The runtime's
 * older names are tested alongside the newer ones. Each test checks a hit, a miss and the value
 * returned on a miss.
 */
#include "text/zttbl.h"

#include <gtest/gtest.h>

#include "runtime/wsys.h"

namespace {

void f1() {}
void f2() {}
void f3() {}
// Three distinct empty functions, so that returned function pointers can be told apart by equality
// alone.
const ZtFuncPtr F1 = f1, F2 = f2, F3 = f3;

TEST(Zttbl, RangeTables) {
    const std::uint8_t bytes[] = {10, 11, 12};
    // The range covers keys 5 through 7 inclusive, so key k reads bytes[k - 5]. Key 7 gives
    // bytes[2] = 12, and keys outside the range or a null table give 0xFF.
    const ZtByteRange br{5, 7, bytes};
    EXPECT_EQ(ZttblLookupByte(&br, 5), 10);
    EXPECT_EQ(ZttblLookupByte(&br, 7), 12);
    EXPECT_EQ(ZttblLookupByte(&br, 4), 0xFF);
    EXPECT_EQ(ZttblLookupByte(&br, 8), 0xFF);
    EXPECT_EQ(ZttblLookupByte(nullptr, 5), 0xFF);

    const std::uint16_t words[] = {0x0100, 0x0200, 0x0100};
    // The reverse lookup scans from the low key. 0x0100 is first met at index 0, which maps to key
    // 0xFD, and 0x0200 at index 1 maps to 0xFE. A word that is absent gives 0xFF.
    const ZtUWordRange wr{0xFD, 0xFF, words};
    EXPECT_EQ(ZttblLookupUWord(&wr, 0xFF), 0x0100);
    // Key 0 lies below the low bound 0xFD, so the miss value 0xFFFF comes back.
    EXPECT_EQ(ZttblLookupUWord(&wr, 0), 0xFFFF);
    EXPECT_EQ(ZttblLookupUWordToByte(&wr, 0x0100), 0xFD);  // the first equal entry
    EXPECT_EQ(ZttblLookupUWordToByte(&wr, 0x0200), 0xFE);
    EXPECT_EQ(ZttblLookupUWordToByte(&wr, 0x0300), 0xFF);

    int x = 0, y = 0;
    const void* ptrs[] = {&x, &y};
    const ZtPtrRange pr{1, 2, ptrs};
    EXPECT_EQ(ZttblLookupBytePtr(&pr, 2), &y);
    EXPECT_EQ(ZttblLookupBytePtr(&pr, 3), nullptr);
    // The same pointer range, read through the function-table lookup, gives ptrs[0] for key 1.
    EXPECT_EQ(ZttblLookupFuncTblPtr(&pr, 1), &x);

    const ZtFuncPtr funcs[] = {F1, F2};
    const ZtFuncRange fr{0, 1, funcs};
    EXPECT_EQ(ZttblLookupFuncPtr(&fr, 1), F2);
    EXPECT_EQ(ZttblLookupFuncPtr(&fr, 2), nullptr);
    // This lookup reports a miss with ZT_FUNCP_NONE rather than nullptr.
    EXPECT_EQ(funcp_lukup(&fr, 2), ZT_FUNCP_NONE);

    // Entry 0 points at ptrs[1], which holds &y. Entry 1 is null, so its lookup yields nullptr, as
    // does key 9, which lies outside 0..1.
    const void* const* pp[] = {ptrs + 1, nullptr};
    const ZtPtrPtrRange ppr{0, 1, pp};
    EXPECT_EQ(ZttblLookupBytePtrPtr(&ppr, 0), &y);  // the pointer the entry points at
    EXPECT_EQ(ZttblLookupBytePtrPtr(&ppr, 1), nullptr);
    EXPECT_EQ(ZttblLookupBytePtrPtr(&ppr, 9), nullptr);
}

TEST(Zttbl, ListsWithTheTerminatorAsDefault) {
    // The scan stops at the 0xFF key and returns that entry's function as the default, so key 9
    // gives F3.
    const ZtByteFuncList bf[] = {{1, F1}, {2, F2}, {0xFF, F3}};
    EXPECT_EQ(ZttblByteToFuncPtr(bf, 2), F2);
    EXPECT_EQ(ZttblByteToFuncPtr(bf, 9), F3);
    EXPECT_EQ(ub_fp_table(bf, 9), F3);

    const ZtUWordFuncList wf[] = {{0x0102, F1}, {0x00FF, F2}, {0xFFFF, F3}};
    EXPECT_EQ(ZttblUWordToFuncPtr(wf, 0x0102), F1);
    EXPECT_EQ(ZttblUWordToFuncPtr(wf, 0x00FF), F2);
    EXPECT_EQ(ZttblUWordToFuncPtr(wf, 7), F3);
    EXPECT_EQ(uw_ubp_table(wf, 7), F2);  // ends at 0x00FF

    const ZtUWordUWordList ww[] = {{5, 50}, {6, 60}, {0xFFFF, 99}};
    EXPECT_EQ(ZttblUWordToUWord(ww, 6), 60);
    EXPECT_EQ(ZttblUWordToUWord(ww, 7), 99);
    // The older name of this lookup (the runtime's) takes the pairs flat.
    const std::uint16_t flat[] = {5, 50, 6, 60, 0xFFFF, 99};
    EXPECT_EQ(uw_uw_witrp(flat, 7), 99);

    const std::uint8_t k1 = 3, k2 = 4, end = 0xFF;
    // Keys are read through pointers. The entry whose key points at 0xFF ends the list and
    // supplies F3.
    const ZtPtrKeyPair<ZtFuncPtr> pk[] = {{&k1, F1}, {&k2, F2}, {&end, F3}};
    EXPECT_EQ(ZttblBytePtrToFuncPtr(pk, 4), F2);
    EXPECT_EQ(ZttblBytePtrToFuncPtr(pk, 5), F3);

    // An entry matches only when both bytes match. The scan ends at the first entry whose first
    // byte is 0xFF, so {5, 5} after it is never reached.
    const ZtByteByteFunc bb[] = {{1, 2, F1}, {1, 3, F2}, {4, 0xFF, F3}, {5, 5, F1}};
    EXPECT_EQ(ZttblByteByteToFuncPtr(bb, 1, 3), F2);
    EXPECT_EQ(ZttblByteByteToFuncPtr(bb, 5, 5), F3);  // the list ended at the 0xFF
}

TEST(Zttbl, ListsWithFixedDefaults) {
    const std::uint8_t set[] = {3, 9, 0xFF};
    // A hit returns the key itself, and a miss returns 0xFF.
    EXPECT_EQ(ZttblByteInTable(set, 9), 9);
    EXPECT_EQ(ZttblByteInTable(set, 4), 0xFF);
    EXPECT_EQ(b_table(set, 3), 3);

    const std::uint16_t wl[] = {0x100, 0x200, 0xFFFF};
    EXPECT_EQ(w_table(wl, 0x200), 0x200);
    EXPECT_EQ(w_table(wl, 0x300), 0xFFFF);

    // On a miss this list returns the fixed 0xFFFF and ignores the terminator's 0x2222.
    const ZtByteUWordList bw[] = {{1, 0x1111}, {0xFF, 0x2222}};
    EXPECT_EQ(ZttblByteToUWord(bw, 1), 0x1111);
    EXPECT_EQ(ZttblByteToUWord(bw, 2), 0xFFFF);

    const ZtByteByteList bb[] = {{1, 10}, {2, 20}, {0xFF, 30}};
    EXPECT_EQ(ZttblByteToByte(bb, 2), 20);
    EXPECT_EQ(ZttblByteToByte(bb, 3), 0xFF);
    EXPECT_EQ(b_b_table(bb, 1), 10);

    const std::uint8_t k = 7, end = 0xFF;
    // Key 8 misses and gives 0xFF, not the terminator's 1.
    const ZtPtrKeyPair<std::uint8_t> pb[] = {{&k, 70}, {&end, 1}};
    EXPECT_EQ(ZttblBytePtrToByte(pb, 7), 70);
    EXPECT_EQ(ZttblBytePtrToByte(pb, 8), 0xFF);
}

TEST(Zttbl, Rows) {
    // Each row is eight bytes with its key first. Key 2 matches the row at offset 8, and the 0xFF
    // row ends the search, giving nullptr for key 3.
    const std::uint8_t rows8[] = {1, 0, 0, 0, 0, 0, 0, 0, 2, 9, 9, 9, 9, 9, 9, 9, 0xFF};
    EXPECT_EQ(ZttblByteToBytePtrTable(rows8, 2), rows8 + 8);
    EXPECT_EQ(ZttblByteToBytePtrTable(rows8, 3), nullptr);
    // The row width is passed as 3, so key 6 starts the second row at offset 3.
    const std::uint8_t rows3[] = {5, 1, 2, 6, 3, 4, 0xFF};
    EXPECT_EQ(ZttblByteIncLookup(rows3, 3, 6), rows3 + 3);
    EXPECT_EQ(ZttblByteIncLookup(rows3, 3, 1), nullptr);  // keys are first bytes only
}

TEST(Zttbl, WordToTable) {
    const ZtByteFuncList l1[] = {{0x10, F1}, {0xFF, F2}};
    const ZtByteFuncList dflt[] = {{0x00, F3}, {0xFF, nullptr}};
    // The high byte selects a sub-list and the low byte is looked up in it. 0x0110 hits 0x10 in
    // l1, and 0x0111 gets l1's terminator F2. High bytes with no entry of their own use the 0xFF
    // entry's list, and when that list is null the result is nullptr.
    const ZtWordTblEntry top[] = {{0x01, l1}, {0xFF, dflt}};
    EXPECT_EQ(ZttblWordToTableToFuncPtr(top, 0x0110), F1);
    EXPECT_EQ(ZttblWordToTableToFuncPtr(top, 0x0111), F2);
    EXPECT_EQ(ZttblWordToTableToFuncPtr(top, 0x0210), F3);
    EXPECT_EQ(ZttblWordToTableToFuncPtr(top, 0xFF00), F3);  // 0xFF is no list of its own
    const ZtWordTblEntry none[] = {{0x01, l1}, {0xFF, nullptr}};
    EXPECT_EQ(ZttblWordToTableToFuncPtr(none, 0x0210), nullptr);
}

TEST(Zttbl, OlderInlineForms) {
    // The first two bytes are the low and high keys, followed by one value per key. Key 4 reads
    // the second value, 40, and key 6 lies past 5.
    const std::uint8_t ub[] = {3, 5, 30, 40, 50};
    EXPECT_EQ(ub_lukup(ub, 4), 40);
    EXPECT_EQ(ub_lukup(ub, 6), 0xFF);
    // The same layout in words: with bounds 3 and 4, key 4 reads 0x5678.
    const std::uint16_t uw[] = {0x0003, 0x0004, 0x1234, 0x5678};
    EXPECT_EQ(uw_lukup(uw, 4), 0x5678);
    EXPECT_EQ(uw_lukup(uw, 5), 0xFFFF);

    const ZtFuncPtr fs[] = {F1, F2};
    const ZtUWordKeyFuncRange wr{0x1000, 0x1001, fs};
    EXPECT_EQ(uw_fp_lukup(&wr, 0x1001), F2);
    // This lookup reports a miss with ZT_FUNCP_MINUS1.
    EXPECT_EQ(uw_fp_lukup(&wr, 0x1002), ZT_FUNCP_MINUS1);

    const ZtByteTwo two[] = {{1, 2}, {3, 4}};
    const ZtByteTwoRange tr{8, 9, two};
    std::uint8_t a = 0, b = 0;
    // On a hit both bytes of the entry are written through the out-pointers and 0 is returned. Key
    // 10 lies past 9, so 1 is returned.
    EXPECT_EQ(ub_ub_lukup(&tr, 9, &a, &b), 0);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(ub_ub_lukup(&tr, 10, &a, &b), 1);
}

}  // namespace
