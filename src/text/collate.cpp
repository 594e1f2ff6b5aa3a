#include "text/collate.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kAscii[95] = {
#include "text/tables/coll_ascii.inc"
};
constexpr std::uint8_t kMl1[219] = {
#include "text/tables/coll_ml1.inc"
};
// Symbols 4:11 to 4:19: pound, yen, two further currency signs, four signs
// without weight, cent.
constexpr std::uint8_t kSym[9] = {51, 52, 53, 54, 255, 255, 255, 255, 50};
constexpr std::uint8_t kGreek[215] = {
#include "text/tables/coll_greek.inc"
};
constexpr std::uint8_t kCyr[200] = {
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

// The default weights of the sets that have weights, in coltbl's order.
struct DefaultWeights {
    std::uint8_t set, first, count;
    const std::uint8_t* weights;
};
const DefaultWeights kDefaults[ZT_COLL_SETS] = {
    {0, 32, 95, kAscii}, {1, 23, 219, kMl1}, {4, 11, 9, kSym},
    {8, 0, 215, kGreek}, {10, 0, 200, kCyr},
};

// A row of 256 weights by index: the table's weights, 255 elsewhere.
constexpr void spread(std::uint8_t (&row)[256], unsigned first, unsigned count,
                      const std::uint8_t* weights) {
    for (unsigned i = 0; i < 256; ++i)
        row[i] = i >= first && i - first < count ? weights[i - first] : ZT_NO_WEIGHT;
}

ZtColWeights table_over(std::uint8_t (&row)[256], const DefaultWeights& d) {
    return {d.first, d.count, row + d.first};
}

ZtCollState* g_state = nullptr;

// ZtCollCurrent, inlined into the lookups.
inline ZtCollState& state() {
    if (!g_state) [[unlikely]]
        g_state = new ZtCollState;
    return *g_state;
}

char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// wtolower: the ASCII letters below 256, the case ranges of sets 1 to 15,
// no case from set 16 on.
inline ZtChar lower(ZtChar c) {
    if (c < 256) return (c >= 'A' && c <= 'Z') ? static_cast<ZtChar>(c + 32) : c;
    if (c >= 4096) return c;
    const ZtCaseRange& r = ztcase60[ZtCharSet(c) - 1];
    const unsigned i = ZtCharIndex(c);
    return (r.last != 0 && i >= r.first && i <= r.last) ? static_cast<ZtChar>(c | 1u) : c;
}

// The character comparison with the case flag set.
inline int compare_chars(const ZtCollState& st, ZtChar a, ZtChar b) {
    const ZtChar la = lower(a), lb = lower(b);
    if (la != lb) {
        const int wa = st.weight(la), wb = st.weight(lb);
        if (wa != wb) return wa - wb;
        if (wa == ZT_NO_WEIGHT) return static_cast<int>(la) - static_cast<int>(lb);
    }
    return (a != la ? 1 : 0) - (b != lb ? 1 : 0);
}

// One-byte characters of an S6 string: the character a byte stands for (0
// below 0x20) in lower case, and whether the byte is a capital letter.
struct ByteChars {
    std::uint8_t low[256];
    std::uint8_t capital[256];
};
constexpr ByteChars make_byte_chars() {
    ByteChars t{};
    for (unsigned x = 0; x < 256; ++x) {
        const bool cap = x >= 'A' && x <= 'Z';
        t.low[x] = static_cast<std::uint8_t>(x < 0x20 ? 0 : cap ? x + 32 : x);
        t.capital[x] = cap ? 1 : 0;
    }
    return t;
}
constexpr ByteChars kByte = make_byte_chars();

// compare_chars for two one-byte characters, with the weights of set 0.
inline int compare_bytes(const std::uint8_t* w0, std::uint8_t x, std::uint8_t y) {
    const int lx = kByte.low[x], ly = kByte.low[y];
    if (lx != ly) {
        const int wx = w0[lx], wy = w0[ly];
        if (wx != wy) return wx - wy;
        if (wx == ZT_NO_WEIGHT) return lx - ly;
    }
    return kByte.capital[x] - kByte.capital[y];
}

// A byte from 1 to 0xEF: a one-byte character, not the terminator nor an
// extended character.
inline bool plain(std::uint8_t x) {
    return static_cast<std::uint8_t>(x - 1) < 0xEF;
}

// The length of the run of the same bytes at p and q that are one-byte
// characters (neither the terminator nor 0xF0), at most `limit`; it may
// stop early at a byte from 0xF1 up.  A byte after one that belongs to the
// run is part of its string, so the run is read one byte at a time.
template <bool Bounded>
inline std::size_t same_run(const std::uint8_t* p, const std::uint8_t* q, std::size_t limit) {
    std::size_t i = 0;
    for (;;) {
        if (Bounded && i == limit) return i;
        const std::uint8_t x = p[i];
        if (x != q[i] || !plain(x)) return i;
        ++i;
    }
}

// The string comparison.  `Bounded` false: both strings are read up to their
// terminators only, so the positions need no checks against the room.
template <bool Bounded>
int compare_strings(const std::uint8_t* a, const std::uint8_t* b, std::size_t na, std::size_t nb) {
    const ZtCollState& st = state();
    const std::uint8_t* const w0 = st.rows[st.row_of[0]];
    // one character: an extended character that is cut off by the end of
    // what may be read ends its string
    auto take = [](const std::uint8_t* s, std::size_t& p, std::size_t n, ZtChar& c) {
        if (s[p] == 0xF0) {
            if (Bounded && n - p < 4) return false;
            c = ZtMakeChar(s[p + 2], s[p + 1]);
            p += 4;
        } else {
            c = kByte.low[s[p]] == 0 ? 0 : s[p];
            p += 1;
        }
        return true;
    };
    std::size_t pa = 0, pb = 0;
    for (;;) {
        // a run of the same one-byte characters: the same weight and case
        const std::size_t run =
            same_run<Bounded>(a + pa, b + pb, Bounded ? std::min(na - pa, nb - pb) : 0);
        pa += run;
        pb += run;
        if (Bounded && (pa >= na || pb >= nb)) break;
        const std::uint8_t x = a[pa], y = b[pb];
        if (plain(x) && plain(y)) [[likely]] {
            const int r = compare_bytes(w0, x, y);
            if (r != 0) return r;
            ++pa;
            ++pb;
            continue;
        }
        if (x == 0 || y == 0) break;
        ZtChar ca = 0, cb = 0;
        const std::size_t sa = pa, sb = pb;
        if (!take(a, pa, na, ca) || !take(b, pb, nb, cb)) {
            pa = sa;
            pb = sb;
            break;
        }
        const int r = compare_chars(st, ca, cb);
        if (r != 0) return r;
    }
    auto rest = [](const std::uint8_t* s, std::size_t p, std::size_t n) {
        if (!Bounded) return static_cast<int>(s[p]);
        return (p < n && !(s[p] == 0xF0 && n - p < 4)) ? static_cast<int>(s[p]) : 0;
    };
    return rest(a, pa, na) - rest(b, pb, nb);
}

}  // namespace

ZtCollState::ZtCollState()
    : tables{table_over(rows[0], kDefaults[0]), table_over(rows[1], kDefaults[1]),
             table_over(rows[2], kDefaults[2]), table_over(rows[3], kDefaults[3]),
             table_over(rows[4], kDefaults[4])},
      coltbl{{kDefaults[0].set, &tables[0]}, {kDefaults[1].set, &tables[1]},
             {kDefaults[2].set, &tables[2]}, {kDefaults[3].set, &tables[3]},
             {kDefaults[4].set, &tables[4]}, {0xFF, nullptr}},
      column(0) {
    std::memset(row_of, ZT_COLL_SETS, sizeof row_of);
    spread(rows[ZT_COLL_SETS], 0, 0, nullptr);
    for (int k = 0; k < ZT_COLL_SETS; ++k) {
        const DefaultWeights& d = kDefaults[k];
        spread(rows[k], d.first, d.count, d.weights);
        row_of[d.set] = static_cast<std::uint8_t>(k);
    }
    std::memcpy(langsrt, "US", 3);
}

ZtCollState& ZtCollCurrent() {
    return state();
}

void ZtCollReset() {
    delete g_state;
    g_state = new ZtCollState;
}

const ZtCaseRange* const rngchr = ztcase60;

ZtChar wtolower(ZtChar c) {
    return lower(c);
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
    const ZtCollState& st = state();
    const unsigned k = st.row_of[ZtCharSet(c)];
    if (k == ZT_COLL_SETS) return 1;
    const ZtColWeights& t = st.tables[k];
    const unsigned i = ZtCharIndex(c);
    if (i < t.first || i >= static_cast<unsigned>(t.first) + t.count) return 1;
    if (weight) *weight = &t.weights[i - t.first];
    return 0;
}

std::uint8_t xch2col(ZtChar c) {
    return state().weight(c);
}

int xchcmp(ZtChar a, ZtChar b, int case_flag) {
    const ZtCollState& st = state();
    if (case_flag) return compare_chars(st, a, b);
    const ZtChar la = lower(a), lb = lower(b);
    if (la == lb) return 0;
    const int wa = st.weight(la), wb = st.weight(lb);
    if (wa != wb) return wa - wb;
    return wa == ZT_NO_WEIGHT ? static_cast<int>(la) - static_cast<int>(lb) : 0;
}

int ztstrcmpcol(const std::uint8_t* a, const std::uint8_t* b, std::size_t avail_a,
                std::size_t avail_b) {
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    if (avail_a == ZT_UNBOUNDED && avail_b == ZT_UNBOUNDED)
        return compare_strings<false>(a, b, avail_a, avail_b);
    return compare_strings<true>(a, b, avail_a, avail_b);
}

int setsseq(const char* code) {
    ZtCollState& st = state();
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
constexpr ZtColWeightsC asc60tbl = {32, 95, kAscii};
constexpr ZtColWeightsC mn60tbl = {23, 219, kMl1};
constexpr ZtColWeightsC sym60tbl = {11, 9, kSym};
constexpr ZtColWeightsC grk60tbl = {0, 215, kGreek};
constexpr ZtColWeightsC cyrl60tbl = {0, 200, kCyr};
}  // namespace

constexpr ZtColEntryC col60tbl[6] = {{0, &asc60tbl}, {1, &mn60tbl},    {4, &sym60tbl},
                                     {8, &grk60tbl}, {10, &cyrl60tbl}, {0xFF, nullptr}};

namespace {
// col60tbl spread into rows by set as the state's weights are.
struct Rows60 {
    std::uint8_t row_of[256];
    std::uint8_t rows[ZT_COLL_SETS + 1][256];
};
constexpr Rows60 make_rows60() {
    Rows60 t{};
    for (auto& k : t.row_of) k = ZT_COLL_SETS;
    spread(t.rows[ZT_COLL_SETS], 0, 0, nullptr);
    int k = 0;
    for (const ZtColEntryC* e = col60tbl; e->set != 0xFF; ++e, ++k) {
        spread(t.rows[k], e->table->first, e->table->count, e->table->weights);
        t.row_of[e->set] = static_cast<std::uint8_t>(k);
    }
    return t;
}
constexpr Rows60 k60 = make_rows60();
}  // namespace

std::uint8_t ZtCh6Getcoll(ZtChar c) {
    return k60.rows[k60.row_of[ZtCharSet(c)]][ZtCharIndex(c)];
}

int ZtCh6Cmpcoll(ZtChar a, ZtChar b) {
    const std::uint8_t wa = ZtCh6Getcoll(a), wb = ZtCh6Getcoll(b);
    if (wa != wb) return wa < wb ? 8 : 2;
    if (wa != ZT_NO_WEIGHT) return 4;
    return a < b ? 8 : (a > b ? 2 : 4);
}
