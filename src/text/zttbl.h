// Table lookups.  Every translation table of the library has one of two
// shapes:
//
//   range table      {first key, last key, entries for first..last}
//   terminated list  {key, value} entries in order, ending in an entry whose
//                    key is all ones (0xFF, or 0xFFFF for 16-bit keys)
//
// A template per shape does the work; the named lookups below only fix the
// widths of key and value and what a missing key gives.  The older names at
// the end behave as the lookup named beside them (uw_uw_witrp, the same
// lookup over a flat table of 16-bit values, is the runtime's: wsys.h).
#pragma once

#include <cstddef>
#include <cstdint>

using ZtFuncPtr = void (*)();

// ---------------------------------------------------------------------------
// Shapes

template <class K, class V>
struct ZtRangeTbl {
    K first;
    K last;
    const V* entries;  // last - first + 1 of them
};

template <class K, class V>
struct ZtPair {
    K key;
    V value;
};

// Rows of a list keyed by a pointer to their key byte.
template <class V>
struct ZtPtrKeyPair {
    const std::uint8_t* key;
    V value;
};

struct ZtByteByteFunc {
    std::uint8_t key1;
    std::uint8_t key2;
    ZtFuncPtr value;
};

using ZtByteFuncList = ZtPair<std::uint8_t, ZtFuncPtr>;
struct ZtWordTblEntry {
    std::uint8_t high;
    const ZtByteFuncList* list;  // a ZttblByteToFuncPtr list
};

namespace zttbl {

template <class K>
constexpr K all_ones() {
    return static_cast<K>(~K{0});
}

// Range table: &entry[key - first] when first <= key <= last, else null.
template <class K, class V>
const V* range_entry(const ZtRangeTbl<K, V>* t, K key) {
    if (!t || !t->entries || key < t->first || key > t->last) return nullptr;
    return &t->entries[key - t->first];
}

template <class K, class V>
V range_lookup(const ZtRangeTbl<K, V>* t, K key, V missing) {
    const V* e = range_entry(t, key);
    return e ? *e : missing;
}

// Range table searched by value: true and *key = first + position of the
// first entry equal to value, or false.
template <class K, class V>
bool range_find_value(const ZtRangeTbl<K, V>* t, V value, K* key) {
    if (!t || !t->entries || t->last < t->first) return false;
    for (std::size_t i = 0; i <= static_cast<std::size_t>(t->last - t->first); ++i) {
        if (t->entries[i] == value) {
            *key = static_cast<K>(t->first + i);
            return true;
        }
    }
    return false;
}

// Terminated list: the first entry whose key matches (is_end tells the
// terminator).  The terminator itself is returned when the key is missing,
// so a caller can take its value as the default or ignore it.
template <class E, class Match, class IsEnd>
const E* list_find(const E* list, Match match, IsEnd is_end) {
    if (!list) return nullptr;
    for (;; ++list) {
        if (is_end(*list) || match(*list)) return list;
    }
}

// {key, value} list; missing key gives the terminator's value.
template <class K, class V>
V list_lookup_term(const ZtPair<K, V>* list, K key, V if_null) {
    const auto* e = list_find(
        list, [key](const ZtPair<K, V>& x) { return x.key == key; },
        [](const ZtPair<K, V>& x) { return x.key == all_ones<K>(); });
    return e ? e->value : if_null;
}

// {key, value} list; missing key gives a fixed default.
template <class K, class V>
V list_lookup_fixed(const ZtPair<K, V>* list, K key, V missing) {
    const auto* e = list_find(
        list, [key](const ZtPair<K, V>& x) { return x.key == key; },
        [](const ZtPair<K, V>& x) { return x.key == all_ones<K>(); });
    return (e && e->key != all_ones<K>()) ? e->value : missing;
}

// Rows of `stride` keys keyed by their first one, ending at a row whose
// first key is all ones (a stride of 1 is a plain list of keys).
template <class K>
const K* row_lookup(const K* rows, std::size_t stride, K key) {
    if (!rows || stride == 0) return nullptr;
    for (; rows[0] != all_ones<K>(); rows += stride) {
        if (rows[0] == key) return rows;
    }
    return nullptr;
}

// A list of keys: the key itself when it is in the list, else all ones.
template <class K>
K key_in_list(const K* list, K key) {
    return row_lookup(list, 1, key) ? key : all_ones<K>();
}

}  // namespace zttbl

// ---------------------------------------------------------------------------
// Range tables

using ZtByteRange = ZtRangeTbl<std::uint8_t, std::uint8_t>;
using ZtUWordRange = ZtRangeTbl<std::uint8_t, std::uint16_t>;
using ZtPtrRange = ZtRangeTbl<std::uint8_t, const void*>;
using ZtFuncRange = ZtRangeTbl<std::uint8_t, ZtFuncPtr>;
using ZtPtrPtrRange = ZtRangeTbl<std::uint8_t, const void* const*>;

std::uint8_t ZttblLookupByte(const ZtByteRange* t, std::uint8_t key);         // missing: 0xFF
std::uint16_t ZttblLookupUWord(const ZtUWordRange* t, std::uint8_t key);      // missing: 0xFFFF
std::uint8_t ZttblLookupUWordToByte(const ZtUWordRange* t, std::uint16_t v);  // missing: 0xFF
const void* ZttblLookupBytePtr(const ZtPtrRange* t, std::uint8_t key);        // missing: null
ZtFuncPtr ZttblLookupFuncPtr(const ZtFuncRange* t, std::uint8_t key);         // missing: null
const void* ZttblLookupFuncTblPtr(const ZtPtrRange* t, std::uint8_t key);     // missing: null
// Each entry points at a pointer: the answer is that pointer, or null for a
// missing key or a null entry.
const void* ZttblLookupBytePtrPtr(const ZtPtrPtrRange* t, std::uint8_t key);

// ---------------------------------------------------------------------------
// Terminated lists

using ZtBytePtrList = ZtPair<std::uint8_t, const void*>;
using ZtUWordFuncList = ZtPair<std::uint16_t, ZtFuncPtr>;
using ZtUWordUWordList = ZtPair<std::uint16_t, std::uint16_t>;
using ZtByteUWordList = ZtPair<std::uint8_t, std::uint16_t>;
using ZtByteByteList = ZtPair<std::uint8_t, std::uint8_t>;

// Missing key: the terminator's value.
ZtFuncPtr ZttblByteToFuncPtr(const ZtByteFuncList* list, std::uint8_t key);
const void* ZttblByteToBytePtrPtr(const ZtBytePtrList* list, std::uint8_t key);
const void* ZttblByteToBytePtr(const ZtBytePtrList* list, std::uint8_t key);
ZtFuncPtr ZttblUWordToFuncPtr(const ZtUWordFuncList* list, std::uint16_t key);
ZtFuncPtr ZttblBytePtrToFuncPtr(const ZtPtrKeyPair<ZtFuncPtr>* list, std::uint8_t key);
// Ends at a first or a second key byte of 0xFF.
ZtFuncPtr ZttblByteByteToFuncPtr(const ZtByteByteFunc* list, std::uint8_t k1, std::uint8_t k2);
std::uint16_t ZttblUWordToUWord(const ZtUWordUWordList* list, std::uint16_t key);

// Rows keyed by their first byte: the row's address, or null.
const std::uint8_t* ZttblByteToBytePtrTable(const std::uint8_t* rows8, std::uint8_t key);
const std::uint8_t* ZttblByteIncLookup(const std::uint8_t* rows, std::size_t stride,
                                       std::uint8_t key);

// Fixed defaults.
std::uint8_t ZttblByteInTable(const std::uint8_t* list, std::uint8_t key);      // missing: 0xFF
std::uint16_t ZttblByteToUWord(const ZtByteUWordList* list, std::uint8_t key);  // 0xFFFF
std::uint8_t ZttblBytePtrToByte(const ZtPtrKeyPair<std::uint8_t>* list, std::uint8_t key);  // 0xFF
std::uint8_t ZttblByteToByte(const ZtByteByteList* list, std::uint8_t key);                 // 0xFF

// The high byte of key selects a ZttblByteToFuncPtr list, the low byte is
// looked up in it.  A missing high byte (0xFF included: that is the
// terminator's) gives the value of the first entry of the terminator's list,
// or null when that list is null.
ZtFuncPtr ZttblWordToTableToFuncPtr(const ZtWordTblEntry* list, std::uint16_t key);

// ---------------------------------------------------------------------------
// Older names

// The "none" a range lookup of pointers answered in the older code.
inline const ZtFuncPtr ZT_FUNCP_NONE = reinterpret_cast<ZtFuncPtr>(std::uintptr_t{0xFFFF});
inline const ZtFuncPtr ZT_FUNCP_MINUS1 = reinterpret_cast<ZtFuncPtr>(~std::uintptr_t{0});

using ZtUWordKeyFuncRange = ZtRangeTbl<std::uint16_t, ZtFuncPtr>;  // 16-bit bounds
struct ZtByteTwo {
    std::uint8_t a;
    std::uint8_t b;
};
using ZtByteTwoRange = ZtRangeTbl<std::uint8_t, ZtByteTwo>;

std::uint8_t b_table(const std::uint8_t* list, std::uint8_t key);
// 16-bit list ending in 0xFFFF: the value itself, or 0xFFFF.
std::uint16_t w_table(const std::uint16_t* list, std::uint16_t key);
// {first, last, entries...} inline.
std::uint8_t ub_lukup(const std::uint8_t* tbl, std::uint8_t key);
// Bounds in the low bytes of the first two words, entries after them.
std::uint16_t uw_lukup(const std::uint16_t* tbl, std::uint8_t key);
const void* uwp_lukup(const ZtPtrRange* t, std::uint8_t key);
const void* ubp_lukup(const ZtPtrRange* t, std::uint8_t key);
ZtFuncPtr funcp_lukup(const ZtFuncRange* t, std::uint8_t key);           // missing: ZT_FUNCP_NONE
ZtFuncPtr uw_fp_lukup(const ZtUWordKeyFuncRange* t, std::uint16_t key);  // missing: ZT_FUNCP_MINUS1
std::uint16_t uw_uw_table(const ZtUWordUWordList* list, std::uint16_t key);
ZtFuncPtr ub_fp_table(const ZtByteFuncList* list, std::uint8_t key);
ZtFuncPtr ub_vfp_table(const ZtByteFuncList* list, std::uint8_t key);
ZtFuncPtr ub_ubp_table(const ZtByteFuncList* list, std::uint8_t key);
ZtFuncPtr uw_fp_table(const ZtUWordFuncList* list, std::uint16_t key);
// As uw_fp_table, but the list ends at key 0x00FF.
ZtFuncPtr uw_ubp_table(const ZtUWordFuncList* list, std::uint16_t key);
std::uint8_t b_b_table(const ZtByteByteList* list, std::uint8_t key);
// Range byte -> two bytes; 0, or 1 when missing (outputs untouched).
int ub_ub_lukup(const ZtByteTwoRange* t, std::uint8_t key, std::uint8_t* a, std::uint8_t* b);
