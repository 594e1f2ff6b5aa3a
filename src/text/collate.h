// Collation: the order of the suite's text in sorted lists.  Every ZtChar
// of the weighted sets has a weight; two characters compare by weight and
// then by case, two S6 strings character by character.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/ztchar.h"
#include "text/zts6.h"

// A weight table: the weight of index i is weights[i - first] for
// first <= i < first + count.
struct ZtColWeights {
    std::uint8_t first;
    std::uint8_t count;
    std::uint8_t* weights;
};
// coltbl entry: {set, weight table}; the list ends at set 0xFF.  The
// weights are writable, the list and the tables' bounds are not.
struct ZtColEntry {
    std::uint8_t set;
    const ZtColWeights* table;
};
struct ZtColWeightsC {
    std::uint8_t first;
    std::uint8_t count;
    const std::uint8_t* weights;
};
struct ZtColEntryC {
    std::uint8_t set;
    const ZtColWeightsC* table;
};

inline constexpr std::uint8_t ZT_NO_WEIGHT = 255;

// The number of sets that coltbl gives weights: 0, 1, 4, 8 and 10.
inline constexpr int ZT_COLL_SETS = 5;

// The process-wide collation state: the weights (writable, as a sort
// language rewrites them) and the current sort language.  Tests may make a
// fresh one with ZtCollReset().
//
// The weights are kept so that one character's weight is two loads: each
// weighted set has a row of 256 weights by index (255 outside the set's
// table), and `row_of` names the row of every set number, the last row (all
// 255) for a set without weights.  The weight tables of coltbl point into
// these rows, so a weight rewritten through fndcolv's pointer is the one
// every lookup reads.  The list itself never changes.
struct ZtCollState {
    std::uint8_t rows[ZT_COLL_SETS + 1][256];
    std::uint8_t row_of[256];
    const ZtColWeights tables[ZT_COLL_SETS];
    const ZtColEntry coltbl[ZT_COLL_SETS + 1];
    char langsrt[3];
    int column;

    ZtCollState();
    ZtCollState(const ZtCollState&) = delete;
    ZtCollState& operator=(const ZtCollState&) = delete;

    std::uint8_t weight(ZtChar c) const { return rows[row_of[ZtCharSet(c)]][ZtCharIndex(c)]; }
};
ZtCollState& ZtCollCurrent();
void ZtCollReset();  // default weights, language "US"

// Case ranges of sets 1 to 15 (the same as the character layer's).
extern const ZtCaseRange* const rngchr;

ZtChar wtolower(ZtChar c);
ZtChar wtoupper(ZtChar c);
int wisupper(ZtChar c);

// 0 and the weight's storage, or 1 when the character has no weight.
int fndcolv(ZtChar c, std::uint8_t** weight);
std::uint8_t xch2col(ZtChar c);  // 255 when none
// Negative, 0 or positive; with `case_flag` a small letter sorts before its
// capital.
int xchcmp(ZtChar a, ZtChar b, int case_flag);
int ztstrcmpcol(const std::uint8_t* a, const std::uint8_t* b, std::size_t avail_a = ZT_UNBOUNDED,
                std::size_t avail_b = ZT_UNBOUNDED);
inline int ztstrcmpcol(const char* a, const char* b) {
    return ztstrcmpcol(reinterpret_cast<const std::uint8_t*>(a),
                       reinterpret_cast<const std::uint8_t*>(b));
}

// Selects the sort weights of a language (two letters, e.g. "DK"); answers
// the language's column + 2.
int setsseq(const char* code);

// The 6.x collation table.
extern const ZtColEntryC col60tbl[6];
std::uint8_t ZtCh6Getcoll(ZtChar c);  // 255 when none
// 8: a sorts first, 4: equal, 2: b sorts first.
int ZtCh6Cmpcoll(ZtChar a, ZtChar b);
