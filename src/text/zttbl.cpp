/*
 * Looks keys up in the suite's tables and answers a miss value when the key is absent. Range
 * tables map a byte key to a byte, word, pointer or function pointer through zttbl::range_lookup.
 * Lists of pairs that end in a marker entry go through list_lookup_term, list_lookup_fixed, or
 * zttbl::list_find with a match predicate and an end predicate. Row tables go through row_lookup.
 * The Zttbl functions pass 0xFF for bytes, 0xFFFF for words and null for pointers as the miss
 * value. The older names at the end wrap the same lookups with other argument shapes, and two of
 * them pass miss values of their own.
 */
#include "text/zttbl.h"

using zttbl::list_lookup_fixed;
using zttbl::list_lookup_term;
using zttbl::range_lookup;

std::uint8_t ZttblLookupByte(const ZtByteRange* t, std::uint8_t key) {
    return range_lookup(t, key, std::uint8_t{0xFF});
}

std::uint16_t ZttblLookupUWord(const ZtUWordRange* t, std::uint8_t key) {
    return range_lookup(t, key, std::uint16_t{0xFFFF});
}

// The reverse lookup finds the key whose word equals v. key is answered only when range_find_value
// reports a match, so a miss gives 0xFF.
std::uint8_t ZttblLookupUWordToByte(const ZtUWordRange* t, std::uint16_t v) {
    std::uint8_t key = 0xFF;
    return zttbl::range_find_value(t, v, &key) ? key : std::uint8_t{0xFF};
}

const void* ZttblLookupBytePtr(const ZtPtrRange* t, std::uint8_t key) {
    return range_lookup(t, key, static_cast<const void*>(nullptr));
}

ZtFuncPtr ZttblLookupFuncPtr(const ZtFuncRange* t, std::uint8_t key) {
    return range_lookup(t, key, ZtFuncPtr{nullptr});
}

const void* ZttblLookupFuncTblPtr(const ZtPtrRange* t, std::uint8_t key) {
    return range_lookup(t, key, static_cast<const void*>(nullptr));
}

// The range holds pointers to pointers. A found entry is dereferenced once, and a miss gives null.
const void* ZttblLookupBytePtrPtr(const ZtPtrPtrRange* t, std::uint8_t key) {
    const void* const* entry = range_lookup(t, key, static_cast<const void* const*>(nullptr));
    return entry ? *entry : nullptr;
}

ZtFuncPtr ZttblByteToFuncPtr(const ZtByteFuncList* list, std::uint8_t key) {
    return list_lookup_term(list, key, ZtFuncPtr{nullptr});
}

const void* ZttblByteToBytePtrPtr(const ZtBytePtrList* list, std::uint8_t key) {
    return list_lookup_term(list, key, static_cast<const void*>(nullptr));
}

const void* ZttblByteToBytePtr(const ZtBytePtrList* list, std::uint8_t key) {
    return list_lookup_term(list, key, static_cast<const void*>(nullptr));
}

ZtFuncPtr ZttblUWordToFuncPtr(const ZtUWordFuncList* list, std::uint16_t key) {
    return list_lookup_term(list, key, ZtFuncPtr{nullptr});
}

// Matches on the byte the key pointer points at, and ends at an entry whose key pointer is null or
// points at 0xFF. The answer is the value of the entry list_find answers, or null when it answers
// none.
ZtFuncPtr ZttblBytePtrToFuncPtr(const ZtPtrKeyPair<ZtFuncPtr>* list, std::uint8_t key) {
    using E = ZtPtrKeyPair<ZtFuncPtr>;
    // a null key pointer can only be a damaged table: treat it as the end
    const E* e = zttbl::list_find(
        list, [key](const E& x) { return *x.key == key; },
        [](const E& x) { return !x.key || *x.key == 0xFF; });
    return e ? e->value : nullptr;
}

ZtFuncPtr ZttblByteByteToFuncPtr(const ZtByteByteFunc* list, std::uint8_t k1, std::uint8_t k2) {
    // Both keys must match, and an entry with either key 0xFF ends the list.
    const ZtByteByteFunc* e = zttbl::list_find(
        list, [k1, k2](const ZtByteByteFunc& x) { return x.key1 == k1 && x.key2 == k2; },
        [](const ZtByteByteFunc& x) { return x.key1 == 0xFF || x.key2 == 0xFF; });
    return e ? e->value : nullptr;
}

std::uint16_t ZttblUWordToUWord(const ZtUWordUWordList* list, std::uint16_t key) {
    return list_lookup_term(list, key, std::uint16_t{0xFFFF});
}

const std::uint8_t* ZttblByteToBytePtrTable(const std::uint8_t* rows8, std::uint8_t key) {
    // Rows here are 8 bytes wide. ZttblByteIncLookup takes the row width from its caller.
    return zttbl::row_lookup(rows8, 8, key);
}

const std::uint8_t* ZttblByteIncLookup(const std::uint8_t* rows, std::size_t stride,
                                       std::uint8_t key) {
    return zttbl::row_lookup(rows, stride, key);
}

std::uint8_t ZttblByteInTable(const std::uint8_t* list, std::uint8_t key) {
    return zttbl::key_in_list(list, key);
}

std::uint16_t ZttblByteToUWord(const ZtByteUWordList* list, std::uint8_t key) {
    return list_lookup_fixed(list, key, std::uint16_t{0xFFFF});
}

std::uint8_t ZttblBytePtrToByte(const ZtPtrKeyPair<std::uint8_t>* list, std::uint8_t key) {
    using E = ZtPtrKeyPair<std::uint8_t>;
    // Unlike the function-pointer form, answers 0xFF unless the entry found has a non-null key
    // pointer whose byte is not 0xFF, so an end entry is never taken as a match.
    const E* e = zttbl::list_find(
        list, [key](const E& x) { return *x.key == key; },
        [](const E& x) { return !x.key || *x.key == 0xFF; });
    return (e && e->key && *e->key != 0xFF) ? e->value : std::uint8_t{0xFF};
}

std::uint8_t ZttblByteToByte(const ZtByteByteList* list, std::uint8_t key) {
    return list_lookup_fixed(list, key, std::uint8_t{0xFF});
}

ZtFuncPtr ZttblWordToTableToFuncPtr(const ZtWordTblEntry* list, std::uint16_t key) {
    // Two levels: the high byte of key picks an outer entry, and the low byte is then looked up in
    // that entry's function list. Key 0x1234 looks for high byte 0x12, then 0x34. When the entry
    // answered carries the end mark 0xFF, the first value of its list, if there is a list, is
    // answered instead.
    const auto high = static_cast<std::uint8_t>(key >> 8);
    const ZtWordTblEntry* e = zttbl::list_find(
        list, [high](const ZtWordTblEntry& x) { return x.high == high; },
        [](const ZtWordTblEntry& x) { return x.high == 0xFF; });
    if (!e) return nullptr;
    if (e->high == 0xFF) return e->list ? e->list[0].value : nullptr;
    return ZttblByteToFuncPtr(e->list, static_cast<std::uint8_t>(key));
}

// ---------------------------------------------------------------------------
// Older names

std::uint8_t b_table(const std::uint8_t* list, std::uint8_t key) {
    return ZttblByteInTable(list, key);
}

std::uint16_t w_table(const std::uint16_t* list, std::uint16_t key) {
    // The word counterpart of b_table.
    return zttbl::key_in_list(list, key);
}

std::uint8_t ub_lukup(const std::uint8_t* tbl, std::uint8_t key) {
    // A flat byte table: its first two bytes form the range header and its values start at the
    // third byte. A null table answers 0xFF.
    if (!tbl) return 0xFF;
    const ZtByteRange r{tbl[0], tbl[1], tbl + 2};
    return ZttblLookupByte(&r, key);
}

std::uint16_t uw_lukup(const std::uint16_t* tbl, std::uint8_t key) {
    if (!tbl) return 0xFFFF;
    // The same flat layout in words, with the two header words narrowed to bytes. A null table
    // answers 0xFFFF.
    const ZtUWordRange r{static_cast<std::uint8_t>(tbl[0]), static_cast<std::uint8_t>(tbl[1]),
                         tbl + 2};
    return ZttblLookupUWord(&r, key);
}

const void* uwp_lukup(const ZtPtrRange* t, std::uint8_t key) {
    return ZttblLookupBytePtr(t, key);
}
const void* ubp_lukup(const ZtPtrRange* t, std::uint8_t key) {
    return ZttblLookupBytePtr(t, key);
}

ZtFuncPtr funcp_lukup(const ZtFuncRange* t, std::uint8_t key) {
    // A miss answers ZT_FUNCP_NONE, not null.
    return range_lookup(t, key, ZT_FUNCP_NONE);
}

ZtFuncPtr uw_fp_lukup(const ZtUWordKeyFuncRange* t, std::uint16_t key) {
    // A 16-bit key, with ZT_FUNCP_MINUS1 as the miss value.
    return range_lookup(t, key, ZT_FUNCP_MINUS1);
}

std::uint16_t uw_uw_table(const ZtUWordUWordList* list, std::uint16_t key) {
    return ZttblUWordToUWord(list, key);
}
ZtFuncPtr ub_fp_table(const ZtByteFuncList* list, std::uint8_t key) {
    return ZttblByteToFuncPtr(list, key);
}
ZtFuncPtr ub_vfp_table(const ZtByteFuncList* list, std::uint8_t key) {
    return ZttblByteToFuncPtr(list, key);
}
ZtFuncPtr ub_ubp_table(const ZtByteFuncList* list, std::uint8_t key) {
    return ZttblByteToFuncPtr(list, key);
}
ZtFuncPtr uw_fp_table(const ZtUWordFuncList* list, std::uint16_t key) {
    return ZttblUWordToFuncPtr(list, key);
}

ZtFuncPtr uw_ubp_table(const ZtUWordFuncList* list, std::uint16_t key) {
    // Searches the list directly instead of through ZttblUWordToFuncPtr, ending at an entry whose
    // key is 0x00FF.
    const ZtUWordFuncList* e = zttbl::list_find(
        list, [key](const ZtUWordFuncList& x) { return x.key == key; },
        [](const ZtUWordFuncList& x) { return x.key == 0x00FF; });
    return e ? e->value : nullptr;
}

std::uint8_t b_b_table(const ZtByteByteList* list, std::uint8_t key) {
    return ZttblByteToByte(list, key);
}

int ub_ub_lukup(const ZtByteTwoRange* t, std::uint8_t key, std::uint8_t* a, std::uint8_t* b) {
    // Answers 0 when the key is found and 1 when it is not. Each output is written only when its
    // pointer is not null, and neither is touched on a miss.
    const ZtByteTwo* e = zttbl::range_entry(t, key);
    if (!e) return 1;
    if (a) *a = e->a;
    if (b) *b = e->b;
    return 0;
}
