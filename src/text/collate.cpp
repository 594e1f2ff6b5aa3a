#include "text/collate.h"

#include <cstring>

namespace {

const std::uint8_t kAscii[95] = {
#include "text/tables/coll_ascii.inc"
};
const std::uint8_t kMl1[219] = {
#include "text/tables/coll_ml1.inc"
};
// Symbols 4:11 to 4:19: pound, yen, two further currency signs, four signs
// without weight, cent.
const std::uint8_t kSym[9] = {51, 52, 53, 54, 255, 255, 255, 255, 50};
const std::uint8_t kGreek[215] = {
#include "text/tables/coll_greek.inc"
};
const std::uint8_t kCyr[200] = {
#include "text/tables/coll_cyrillic.inc"
};

// Language list: two letters and a column; ends at 0xFF.
struct Lang {
    char code[2];
    std::uint8_t column;
};
const Lang kLangs[] = {
    {{'D', 'K'}, 1}, {{'I', 'S'}, 2},  {{'N', 'O'}, 3},       {{'S', 'U'}, 4}, {{'S', 'V'}, 4},
    {{'Y', 'K'}, 5}, {{'T', 'R'}, 6},  {{'C', 'Z'}, 7},       {{'S', 'L'}, 7}, {{'H', 'R'}, 8},
    {{'P', 'L'}, 9}, {{'M', 'A'}, 10}, {{'\xFF', '\xFF'}, 0},
};

constexpr int kRowLen = 13;
const std::uint8_t kRows[] = {
#include "text/tables/reweight.inc"
};

ZtCollState* g_state = nullptr;

template <class Entry>
auto find_weights(const Entry* list, ZtChar c) -> decltype(list->table) {
    const std::uint8_t set = ZtCharSet(c);
    for (; list->set != 0xFF; ++list) {
        if (list->set == set) return list->table;
    }
    return nullptr;
}

char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

}  // namespace

ZtCollState::ZtCollState() : column(0) {
    std::memcpy(w_ascii, kAscii, sizeof w_ascii);
    std::memcpy(w_ml1, kMl1, sizeof w_ml1);
    std::memcpy(w_sym, kSym, sizeof w_sym);
    std::memcpy(w_greek, kGreek, sizeof w_greek);
    std::memcpy(w_cyr, kCyr, sizeof w_cyr);
    tables[0] = {32, 95, w_ascii};
    tables[1] = {23, 219, w_ml1};
    tables[2] = {11, 9, w_sym};
    tables[3] = {0, 215, w_greek};
    tables[4] = {0, 200, w_cyr};
    coltbl[0] = {0, &tables[0]};
    coltbl[1] = {1, &tables[1]};
    coltbl[2] = {4, &tables[2]};
    coltbl[3] = {8, &tables[3]};
    coltbl[4] = {10, &tables[4]};
    coltbl[5] = {0xFF, nullptr};
    std::memcpy(langsrt, "US", 3);
}

ZtCollState& ZtCollCurrent() {
    if (!g_state) g_state = new ZtCollState;
    return *g_state;
}

void ZtCollReset() {
    delete g_state;
    g_state = new ZtCollState;
}

const ZtCaseRange* const rngchr = ztcase60;

// Below 0x1000 the character layer's case change is the same rule; sets 16
// and up have no case.
ZtChar wtolower(ZtChar c) {
    return c >= 4096 ? c : ZtCh6Lower(c);
}
ZtChar wtoupper(ZtChar c) {
    return c >= 4096 ? c : ZtCh6Upper(c);
}

int wisupper(ZtChar c) {
    if (c >= 4096) return 0;
    if (c < 256) return (c >= 'A' && c <= 'Z') ? 1 : 0;
    const ZtCaseRange& r = rngchr[ZtCharSet(c) - 1];
    const unsigned i = ZtCharIndex(c);
    return (r.last != 0 && i >= r.first && i <= r.last && (i & 1) == 0) ? 1 : 0;
}

int fndcolv(ZtChar c, std::uint8_t** weight) {
    ZtColWeights* t = find_weights(ZtCollCurrent().coltbl, c);
    const unsigned i = ZtCharIndex(c);
    if (!t || i < t->first || i >= static_cast<unsigned>(t->first) + t->count) return 1;
    if (weight) *weight = &t->weights[i - t->first];
    return 0;
}

std::uint8_t xch2col(ZtChar c) {
    std::uint8_t* w = nullptr;
    return fndcolv(c, &w) == 0 ? *w : ZT_NO_WEIGHT;
}

int xchcmp(ZtChar a, ZtChar b, int case_flag) {
    const ZtChar la = wtolower(a), lb = wtolower(b);
    if (la != lb) {
        const int wa = xch2col(la), wb = xch2col(lb);
        if (wa != wb) return wa - wb;
        if (wa == ZT_NO_WEIGHT) return static_cast<int>(la) - static_cast<int>(lb);
    }
    const int ua = (case_flag && a != la) ? 1 : 0;
    const int ub = (case_flag && b != lb) ? 1 : 0;
    return ua - ub;
}

int ztstrcmpcol(const std::uint8_t* a, const std::uint8_t* b, std::size_t avail_a,
                std::size_t avail_b) {
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    std::size_t pa = 0, pb = 0;
    // one character: an extended character that is cut off by the end of
    // what may be read ends its string
    auto take = [](const std::uint8_t* s, std::size_t& p, std::size_t avail, ZtChar& c) {
        const std::uint8_t x = s[p];
        if (x == 0xF0) {
            if (avail - p < 4) return false;
            c = ZtMakeChar(s[p + 2], s[p + 1]);
            p += 4;
        } else {
            c = x >= 0x20 ? x : 0;
            p += 1;
        }
        return true;
    };
    while (pa < avail_a && pb < avail_b && a[pa] != 0 && b[pb] != 0) {
        if (a[pa] == b[pb] && a[pa] != 0xF0) {
            // the same one-byte character: equal weight and case
            ++pa;
            ++pb;
            continue;
        }
        ZtChar ca = 0, cb = 0;
        const std::size_t sa = pa, sb = pb;
        if (!take(a, pa, avail_a, ca) || !take(b, pb, avail_b, cb)) {
            pa = sa;
            pb = sb;
            break;
        }
        const int r = xchcmp(ca, cb, 1);
        if (r != 0) return r;
    }
    auto rest = [](const std::uint8_t* s, std::size_t p, std::size_t avail) {
        return (p < avail && !(s[p] == 0xF0 && avail - p < 4)) ? static_cast<int>(s[p]) : 0;
    };
    return rest(a, pa, avail_a) - rest(b, pb, avail_b);
}

int setsseq(const char* code) {
    ZtCollState& st = ZtCollCurrent();
    if (!code) return st.column + 2;
    char two[2] = {code[0], code[0] ? code[1] : '\0'};
    if (two[0] == st.langsrt[0] && two[1] == st.langsrt[1]) return st.column + 2;
    st.langsrt[0] = two[0];
    st.langsrt[1] = two[1];
    st.langsrt[2] = 0;
    const char u0 = upper_ascii(two[0]), u1 = upper_ascii(two[1]);
    int column = 0;
    for (const Lang* l = kLangs; static_cast<unsigned char>(l->code[0]) != 0xFF; ++l) {
        if (l->code[0] == u0 && l->code[1] == u1) {
            column = l->column;
            break;
        }
    }
    for (const std::uint8_t* row = kRows; row[0] != 0xFF; row += kRowLen) {
        std::uint8_t* w = nullptr;
        if (fndcolv(ZtMakeChar(row[1], row[0]), &w) == 0) *w = row[2 + column];
    }
    st.column = column;
    return column + 2;
}

// ---------------------------------------------------------------------------
// 6.x weights.  They start from the same values as the default weights but
// are a table of their own, which no sort language rewrites.

namespace {
const ZtColWeightsC asc60tbl = {32, 95, kAscii};
const ZtColWeightsC mn60tbl = {23, 219, kMl1};
const ZtColWeightsC sym60tbl = {11, 9, kSym};
const ZtColWeightsC grk60tbl = {0, 215, kGreek};
const ZtColWeightsC cyrl60tbl = {0, 200, kCyr};
}  // namespace

const ZtColEntryC col60tbl[6] = {{0, &asc60tbl}, {1, &mn60tbl},    {4, &sym60tbl},
                                 {8, &grk60tbl}, {10, &cyrl60tbl}, {0xFF, nullptr}};

std::uint8_t ZtCh6Getcoll(ZtChar c) {
    const ZtColWeightsC* t = find_weights(col60tbl, c);
    const unsigned i = ZtCharIndex(c);
    if (!t || i < t->first || i >= static_cast<unsigned>(t->first) + t->count) return ZT_NO_WEIGHT;
    return t->weights[i - t->first];
}

int ZtCh6Cmpcoll(ZtChar a, ZtChar b) {
    const std::uint8_t wa = ZtCh6Getcoll(a), wb = ZtCh6Getcoll(b);
    if (wa != wb) return wa < wb ? 8 : 2;
    if (wa != ZT_NO_WEIGHT) return 4;
    return a < b ? 8 : (a > b ? 2 : 4);
}
