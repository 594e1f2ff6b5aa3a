/*
 * Converts between 5.x and 6.x characters, and between whole S5 and S6 strings. Single characters
 * go through a switch on the set number. Some sets use 256-entry tables that are built at compile
 * time from the fix lists of map5.inc; others use pair lookups or threshold steps. An index that
 * has no case keeps its value. The whole-string entry points hand ztxlt::run an element-length
 * function and a per-element translator. Each translator turns a character into a 4-byte extended
 * group through ZtPutExtChar, maps one-byte codes through a code list, and drops anything else.
 */
#include "text/xlt5.h"

#include <array>

#include "text/xltwalk.h"
#include "text/zts6.h"
#include "text/zttbl.h"

namespace {

// One index change: the entry for `from` becomes `to`. table_of applies it to a table, and pair_of
// looks it up by `from`.
struct Fix {
    int from;
    int to;
};
// An offset that applies to every index from `threshold` upward, as step_of picks it.
struct Step {
    int threshold;
    int amount;
};
// Like Step, but `subtract` chooses whether `amount` is taken away or added.
struct Step3 {
    int threshold;
    int subtract;
    int amount;
};

#include "text/tables/map5.inc"

// A 256-entry table: `base` for every index, changed as `fix` says.
template <std::size_t N>
constexpr std::array<int, 256> table_of(const Fix (&fix)[N], int (*base)(int)) {
    std::array<int, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = base(i);
    for (const Fix& f : fix) {
        // A fix whose `from` lies outside 0..255 is skipped, so a list entry can never write past
        // the table.
        if (f.from >= 0 && f.from < 256) t[f.from] = f.to;
    }
    return t;
}
constexpr int same(int i) {
    return i;
}
// Base of t61_high: an unfixed index i answers the whole 5.x code for set 1, 0x0100 | i, and
// Ztmap6To5 returns that code directly.
constexpr int same16_set1(int i) {
    return 0x0100 | i;
}
// Indices 64 and up start at 0, the value that case 11 of Ztmap5To6 treats as having no table
// entry.
constexpr int ml11_base(int i) {
    return i < 64 ? i : 0;
}

// The tables are built at compile time, so a lookup is a single array read.
constexpr auto t52 = table_of(k52_table, same);
constexpr auto t58_high = table_of(k58_high, same);
constexpr auto t58_mid = table_of(k58_mid, same);
constexpr auto t510 = table_of(k510_table, same);
constexpr auto t511 = table_of(k511_table, ml11_base);
constexpr auto t61_high = table_of(k61_high, same16_set1);
constexpr auto t62 = table_of(k62_table, same);
constexpr auto t68 = table_of(k68_table, same);
constexpr auto t610 = table_of(k610_table, same);
constexpr auto t611 = table_of(k611_table, same);

template <std::size_t N>
const Fix* pair_of(const Fix (&list)[N], int index) {
    for (const Fix& f : list) {
        // A linear search where the first entry with a matching `from` wins; it answers null when
        // no entry matches.
        if (f.from == index) return &f;
    }
    return nullptr;
}

template <std::size_t N>
const Step* step_of(const Step (&list)[N], int index) {
    for (const Step& s : list) {
        // The first entry whose threshold is at or below the index wins, so the order of the list
        // decides which step applies.
        if (s.threshold <= index) return &s;
    }
    return nullptr;
}

template <std::size_t N>
int step3_apply(const Step3 (&list)[N], int index) {
    for (const Step3& s : list) {
        // When no entry applies, the index comes back unchanged.
        if (s.threshold <= index) return s.subtract ? index - s.amount : index + s.amount;
    }
    return index;
}

// An index moved out of the byte's range has no place in the target set:
// the character keeps its index.
std::uint8_t clamp_index(int moved, int index) {
    // For example, a move to 300 from index 200 answers 200.
    return static_cast<std::uint8_t>((moved >= 0 && moved <= 255) ? moved : index);
}

}  // namespace

int Ztmap5To6(std::uint8_t index, std::uint8_t set, ZtChar* first, ZtChar* second) {
    const int i = index;
    // The default is the same index in the same set, with one result.
    int out = i;
    int count = 1;
    ZtChar extra = 0;
    switch (set) {
        case 1:
            // For example, (1, 24) becomes (1, 239), because case 2 below gives index 24 of set 1
            // to (2, 8).
            if (i == 24) out = 239;
            break;
        case 2:
            if (i == 8) {
                // This early return leaves *second untouched.
                if (first) *first = ZtMakeChar(1, 24);
                return 1;
            }
            out = t52[i];
            break;
        case 5:
            if (const Fix* f = pair_of(k55_pairs, i)) out = f->to;
            break;
        case 8:
            // Indices below 52 fall through all four tests and keep their value.
            if (i >= 193) {
                out = t58_high[i];
            } else if (i >= 52 && i <= 59) {
                out = t58_mid[i];
            } else if (i >= 60 && i <= k58_limit) {
                const Step* s = step_of(k58_steps, i);
                out = i + (s ? s->amount : 0);
            } else if (i > k58_limit) {
                out = i + k58_above;
            }
            break;
        case 9:
            if (i < k59_limit) {
                const Step* s = step_of(k59_steps, i);
                out = i + (s ? s->amount : 0);
            } else {
                out = i + k59_above;
            }
            break;
        case 10:
            if (i >= 66 && i <= 115) {
                out = t510[i];
            } else if (i >= 116) {
                out = i + 52;
            }
            break;
        case 11: {
            const int e = t511[i];
            // The low 6 bits of the entry are the new index. An entry of 64 or more adds a second
            // character. For example, 133 gives index 5 followed by (11, 62).
            if (e != 0) {
                out = e & 0x3F;
                if (e >= 64) {
                    count = 2;
                    extra = ZtMakeChar(11, e >= 128 ? 62 : 61);
                }
            } else if (const Fix* f = pair_of(k511_zero, i)) {
                if (first) *first = ZtMakeChar(0, static_cast<unsigned>(f->to));
                return 1;
            }
            break;
        }
        case 13:
            out = step3_apply(k513_steps, i);
            break;
        default:
            break;
    }
    // *first is written even when there are two results, while *second is written only when count
    // is 2.
    if (first) *first = ZtMakeChar(set, clamp_index(out, i));
    if (count == 2 && second) *second = extra;
    return count;
}

std::uint16_t Ztmap6To5(ZtChar c) {
    // Sets 14 and up come back unchanged.
    if (c >= 0x0E00) return c;
    const std::uint8_t set = ZtCharSet(c);
    const int i = ZtCharIndex(c);
    constexpr std::uint16_t kSpace = 0x0020;
    int out = i;
    switch (set) {
        case 1:
            // This is the inverse of case 2's index 8 in Ztmap5To6.
            if (i == 24) return ZtMakeChar(2, 8);
            // This returns before clamp_index, because the table already holds the whole 5.x code.
            if (i >= 234) return static_cast<std::uint16_t>(t61_high[i]);
            break;
        case 2:
            if (i <= 52) {
                // An entry of 99 maps the character to a space.
                if (t62[i] == 99) return kSpace;
                out = t62[i];
            }
            break;
        case 5:
            if (i <= 34) {
                // The listed indices of 0..34 become a space before any pair is tried.
                for (int s : k65_space) {
                    if (s == i) return kSpace;
                }
            }
            if (const Fix* f = pair_of(k65_pairs, i)) out = f->to;
            break;
        case 8:
            // Indices 52..68 go through the table; any other index tries a pair and then a step,
            // and keeps its value when neither matches.
            if (i >= 52 && i <= 68) {
                out = t68[i];
            } else if (const Fix* f = pair_of(k68_pairs, i)) {
                out = f->to;
            } else if (const Step* s = step_of(k68_steps, i)) {
                out = i - s->amount;
            }
            break;
        case 9:
            if (const Step* s = step_of(k69_steps, i)) {
                if (s->amount == 99) return kSpace;
                out = i - s->amount;
            }
            break;
        case 10:
            if (i >= 66 && i <= 149) {
                if (t610[i] == 0) return kSpace;
                out = t610[i];
            } else if (i >= 150) {
                const Step* s = step_of(k610_steps, i);
                out = i - (s ? s->amount : 0);
            }
            break;
        case 11:
            // This is the only case that answers a character of another set.
            if (i == 4) return ZtMakeChar(6, 31);
            out = t611[i];
            break;
        case 13:
            out = step3_apply(k613_steps, i);
            break;
        default:
            break;
    }
    return ZtMakeChar(set, clamp_index(out, i));
}

// ---------------------------------------------------------------------------
// Whole strings

namespace {

// One-byte codes (and, from S5, control bytes) that carry text; a byte not
// in a list is dropped.
// clang-format off
const ZtByteByteList k5To6Codes[] = {
    {0x0A, 0xCC},  // hard return
    {0x0B, 0xCD},
    {0x0C, 0xC7},  // page break
    {0x0D, 0xCF},  // soft return
    {0x8C, 0xCA}, {0x90, 0xB9}, {0x91, 0xB4}, {0x99, 0x87},
    {0xA0, 0x81},  // hard space
    {0xA9, 0x84},  // hard hyphen
    {0xAA, 0x85}, {0xAB, 0x85}, {0xAC, 0x82}, {0xAD, 0x83}, {0xAE, 0x83},
    {0xFF, 0xFF},
};
// This list is not the exact inverse of k5To6Codes. Both space codes become 0x20 and both hyphen
// codes become 0x2D, so a round trip can merge them.
const ZtByteByteList k6To5Codes[] = {
    {0x80, 0x20}, {0x81, 0x20},  // spaces
    {0x84, 0x2D}, {0x85, 0x2D},  // hyphens
    {0x87, 0x99}, {0xB4, 0x91}, {0xB9, 0x90},
    {0xC8, 0x0C},                // page break
    {0xCA, 0x8C},
    {0xCC, 0x0A}, {0xCD, 0x0B}, {0xCF, 0x0D},  // returns
    {0xFF, 0xFF},
};
// clang-format on

std::size_t code_of(const ZtByteByteList* list, std::uint8_t b, std::uint8_t* out) {
    const std::uint8_t c = ZttblByteToByte(list, b);
    // A result of 0xFF, the list's end mark, is taken as no mapping, and the byte produces
    // nothing.
    if (c == 0xFF) return 0;
    out[0] = c;
    return 1;
}

// Attribute on and off: code, attribute, code.
std::size_t attribute(std::uint8_t code, std::uint8_t attr, std::uint8_t* out) {
    // The attribute sits between two copies of the code, so the group is always 3 bytes.
    out[0] = code;
    out[1] = attr;
    out[2] = code;
    return 3;
}

std::size_t copy(const std::uint8_t* from, std::size_t n, std::uint8_t* out) {
    for (std::size_t k = 0; k < n; ++k) out[k] = from[k];
    return n;
}

// One S5 element as S6.
std::size_t s5_to_s6(const std::uint8_t* e, std::size_t, std::uint8_t* out) {
    const std::uint8_t b = e[0];
    // Printable bytes copy through unchanged.
    if (b >= 0x20 && b <= 0x7F) return copy(e, 1, out);
    if (b == 0x9E || b == 0x9F) {
        // the 9-byte group D3 06 09 00 00 t 09 00 D3
        const std::uint8_t group[9] = {
            0xD3, 0x06, 0x09, 0x00, 0x00, static_cast<std::uint8_t>(b - 0x9E), 0x09, 0x00, 0xD3};
        return copy(group, sizeof group, out);
    }
    // Other bytes below 0xC0 go through the code list.
    if (b < 0xC0) return code_of(k5To6Codes, b, out);
    switch (b) {
        case 0xC0: {
            ZtChar c[2] = {0, 0};
            // e[1] is the 5.x index and e[2] the set, so one character gives 4 bytes and a split
            // character gives 8.
            const int n = Ztmap5To6(e[1], e[2], &c[0], &c[1]);
            std::size_t k = ZtPutExtChar(out, c[0], 0xF0);
            if (n == 2) k += ZtPutExtChar(out + k, c[1], 0xF0);
            return k;
        }
        case 0xC1: {
            if (e[1] >= 64) return 0;
            const std::uint8_t tab[12] = {0xE0, 0x11, 0x0C, 0x00, 0x00, 0x00,
                                          0x00, e[6], e[7], 0x0C, 0x00, 0xE0};
            return copy(tab, sizeof tab, out);
        }
        case 0xC3:
            return attribute(0xF2, e[1], out);
        case 0xC4:
            return attribute(0xF3, e[1], out);
        default:
            return 0;  // other fixed- and variable-length codes are dropped
    }
}

// One S6 element as S5.
std::size_t s6_to_s5(const std::uint8_t* e, std::size_t len, std::uint8_t* out) {
    const std::uint8_t b = e[0];
    // Control bytes below 0x20 are copied as they are; the terminator never arrives here, because
    // the walk stops at an element length of 0.
    if (b <= 0x7F) return copy(e, 1, out);
    // Codes 0x80..0xCF that are not in the list produce nothing.
    if (b <= 0xCF) return code_of(k6To5Codes, b, out);
    switch (b) {
        case 0xE0: {
            // a tab group too short to hold its tab stop gives a tab at 0
            const std::uint8_t p = len > 7 ? e[7] : 0;
            const std::uint8_t q = len > 8 ? e[8] : 0;
            const std::uint8_t tab[9] = {0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, p, q, 0xC1};
            return copy(tab, sizeof tab, out);
        }
        case 0xF0: {
            // The S6 group stores the index at e[1] and the set at e[2].
            const std::uint16_t c5 = Ztmap6To5(ZtMakeChar(e[2], e[1]));
            // A code of 128 or more is written as a 4-byte 0xC0 group. Codes 1..127 are written as
            // one byte; for example, a character mapped to a space gives 0x20.
            if (c5 >= 128) return ZtPutExtChar(out, c5, 0xC0);
            if (c5 == 0) return 0;  // 0:0 would end the S5 string early: dropped
            out[0] = static_cast<std::uint8_t>(c5);
            return 1;
        }
        case 0xF2:
            return attribute(0xC3, e[1], out);
        case 0xF3:
            return attribute(0xC4, e[1], out);
        default:
            return 0;  // other codes are dropped
    }
}

}  // namespace

ZtioResult Ztxlt5To6(const std::uint8_t* s5, std::uint16_t* length, std::uint8_t* s6,
                     std::uint16_t* size) {
    // s5_elem splits the S5 input into elements, and each element passes through s5_to_s6.
    return ztxlt::run<ztxlt::s5_elem, s5_to_s6>(s5, length, s6, size);
}

ZtioResult Ztxlt6To5(const std::uint8_t* s6, std::uint16_t* length, std::uint8_t* s5,
                     std::uint16_t* size) {
    return ztxlt::run<ztxlt::s6_elem, s6_to_s5>(s6, length, s5, size);
}
