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
// coltbl entry: {set, weight table}; the list ends at set 0xFF.
struct ZtColEntry {
    std::uint8_t set;
    ZtColWeights* table;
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

// The process-wide collation state: the weight tables (writable, as a sort
// language rewrites them) and the current sort language.  Tests may make a
// fresh one with ZtCollReset().
struct ZtCollState {
    std::uint8_t w_ascii[95];
    std::uint8_t w_ml1[219];
    std::uint8_t w_sym[9];
    std::uint8_t w_greek[215];
    std::uint8_t w_cyr[200];
    ZtColWeights tables[5];
    ZtColEntry coltbl[6];
    char langsrt[3];
    int column;

    ZtCollState();
    ZtCollState(const ZtCollState&) = delete;
    ZtCollState& operator=(const ZtCollState&) = delete;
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
