#include "text/xlt5.h"

#include <array>

#include "text/zts6.h"

namespace {

struct Fix {
    int from;
    int to;
};
struct Step {
    int threshold;
    int amount;
};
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
        if (f.from >= 0 && f.from < 256) t[f.from] = f.to;
    }
    return t;
}
constexpr int same(int i) {
    return i;
}
constexpr int same16_set1(int i) {
    return 0x0100 | i;
}
constexpr int ml11_base(int i) {
    return i < 64 ? i : 0;
}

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
        if (f.from == index) return &f;
    }
    return nullptr;
}

template <std::size_t N>
const Step* step_of(const Step (&list)[N], int index) {
    for (const Step& s : list) {
        if (s.threshold <= index) return &s;
    }
    return nullptr;
}

template <std::size_t N>
int step3_apply(const Step3 (&list)[N], int index) {
    for (const Step3& s : list) {
        if (s.threshold <= index) return s.subtract ? index - s.amount : index + s.amount;
    }
    return index;
}

// An index moved out of the byte's range has no place in the target set:
// the character keeps its index.
std::uint8_t clamp_index(int moved, int index) {
    return static_cast<std::uint8_t>((moved >= 0 && moved <= 255) ? moved : index);
}

}  // namespace

int Ztmap5To6(std::uint8_t index, std::uint8_t set, ZtChar* first, ZtChar* second) {
    const int i = index;
    int out = i;
    int count = 1;
    ZtChar extra = 0;
    switch (set) {
        case 1:
            if (i == 24) out = 239;
            break;
        case 2:
            if (i == 8) {
                if (first) *first = ZtMakeChar(1, 24);
                return 1;
            }
            out = t52[i];
            break;
        case 5:
            if (const Fix* f = pair_of(k55_pairs, i)) out = f->to;
            break;
        case 8:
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
    if (first) *first = ZtMakeChar(set, clamp_index(out, i));
    if (count == 2 && second) *second = extra;
    return count;
}

std::uint16_t Ztmap6To5(ZtChar c) {
    if (c >= 0x0E00) return c;
    const std::uint8_t set = ZtCharSet(c);
    const int i = ZtCharIndex(c);
    constexpr std::uint16_t kSpace = 0x0020;
    int out = i;
    switch (set) {
        case 1:
            if (i == 24) return ZtMakeChar(2, 8);
            if (i >= 234) return static_cast<std::uint16_t>(t61_high[i]);
            break;
        case 2:
            if (i <= 52) {
                if (t62[i] == 99) return kSpace;
                out = t62[i];
            }
            break;
        case 5:
            if (i <= 34) {
                for (int s : k65_space) {
                    if (s == i) return kSpace;
                }
            }
            if (const Fix* f = pair_of(k65_pairs, i)) out = f->to;
            break;
        case 8:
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

struct Out {
    std::uint8_t* buf;
    std::size_t limit;
    std::size_t n = 0;
    bool fits(std::size_t k) const { return n + k <= limit; }
    void put(std::uint8_t b) { buf[n++] = b; }
};

// S5 one-byte codes and control bytes kept in S6 (0: dropped).
std::uint8_t s6_of_s5_code(std::uint8_t b) {
    switch (b) {
        case 0x0A:
            return 0xCC;  // hard return
        case 0x0B:
            return 0xCD;
        case 0x0C:
            return 0xC7;
        case 0x0D:
            return 0xCF;  // soft return
        case 0x8C:
            return 0xCA;
        case 0x90:
            return 0xB9;
        case 0x91:
            return 0xB4;
        case 0x99:
            return 0x87;
        case 0xA0:
            return 0x81;  // hard space
        case 0xA9:
            return 0x84;  // hyphen
        case 0xAA:
        case 0xAB:
            return 0x85;
        case 0xAC:
            return 0x82;
        case 0xAD:
        case 0xAE:
            return 0x83;
        default:
            return 0;
    }
}

// S6 one-byte codes kept in S5 (0: dropped).
std::uint8_t s5_of_s6_code(std::uint8_t b) {
    switch (b) {
        case 0x80:
        case 0x81:
            return 0x20;
        case 0x84:
        case 0x85:
            return 0x2D;
        case 0x87:
            return 0x99;
        case 0xB4:
            return 0x91;
        case 0xB9:
            return 0x90;
        case 0xC8:
            return 0x0C;
        case 0xCA:
            return 0x8C;
        case 0xCC:
            return 0x0A;
        case 0xCD:
            return 0x0B;
        case 0xCF:
            return 0x0D;
        default:
            return 0;
    }
}

bool start(const std::uint8_t* in, std::uint16_t* length, std::uint8_t* out, std::uint16_t* size) {
    if (!length || !size) return false;
    if (!in || !out || *size == 0) {
        if (out && *size > 0) out[0] = 0;
        *length = 0;
        *size = 0;
        return false;
    }
    return true;
}

void finish(Out& out, std::uint16_t* length, std::size_t consumed, std::uint16_t* size) {
    out.buf[out.n] = 0;
    *length = static_cast<std::uint16_t>(consumed);
    *size = static_cast<std::uint16_t>(out.n);
}

void put_ext(Out& o, ZtChar c, std::uint8_t code) {
    o.put(code);
    o.put(ZtCharIndex(c));
    o.put(ZtCharSet(c));
    o.put(code);
}

}  // namespace

ZtioResult Ztxlt5To6(const std::uint8_t* s5, std::uint16_t* length, std::uint8_t* s6,
                     std::uint16_t* size) {
    if (!start(s5, length, s6, size)) return ZT_OK;
    const std::size_t inlen = *length;
    Out o{s6, static_cast<std::size_t>(*size) - 1};
    std::size_t i = 0;
    while (i < inlen) {
        const std::uint8_t b = s5[i];
        if (b == 0) break;
        if (b >= 0x20 && b <= 0x7F) {
            if (!o.fits(1)) break;
            o.put(b);
            ++i;
            continue;
        }
        if (b < 0xC0) {
            if (b == 0x9E || b == 0x9F) {
                const std::uint8_t group[9] = {0xD3, 0x06, 0x09,
                                               0x00, 0x00, static_cast<std::uint8_t>(b - 0x9E),
                                               0x09, 0x00, 0xD3};
                if (!o.fits(sizeof group)) break;
                for (std::uint8_t g : group) o.put(g);
            } else if (const std::uint8_t code = s6_of_s5_code(b)) {
                if (!o.fits(1)) break;
                o.put(code);
            }
            ++i;
            continue;
        }
        const std::size_t len = ZtS5ElemLen(s5 + i, inlen - i);
        if (len == 0) break;  // reaches past the input
        const std::uint8_t* e = s5 + i;
        if (b == 0xC0) {
            ZtChar c1 = 0, c2 = 0;
            const int n = Ztmap5To6(e[1], e[2], &c1, &c2);
            if (!o.fits(4 * static_cast<std::size_t>(n))) break;
            put_ext(o, c1, 0xF0);
            if (n == 2) put_ext(o, c2, 0xF0);
        } else if (b == 0xC1) {
            if (e[1] < 64) {
                const std::uint8_t tab[12] = {0xE0, 0x11, 0x0C, 0x00, 0x00, 0x00,
                                              0x00, e[6], e[7], 0x0C, 0x00, 0xE0};
                if (!o.fits(sizeof tab)) break;
                for (std::uint8_t t : tab) o.put(t);
            }
        } else if (b == 0xC3 || b == 0xC4) {
            if (!o.fits(3)) break;
            const std::uint8_t code = b == 0xC3 ? 0xF2 : 0xF3;
            o.put(code);
            o.put(e[1]);
            o.put(code);
        }
        // other fixed- and variable-length codes are dropped
        i += len;
    }
    finish(o, length, i, size);
    return ZT_OK;
}

ZtioResult Ztxlt6To5(const std::uint8_t* s6, std::uint16_t* length, std::uint8_t* s5,
                     std::uint16_t* size) {
    if (!start(s6, length, s5, size)) return ZT_OK;
    const std::size_t inlen = *length;
    Out o{s5, static_cast<std::size_t>(*size) - 1};
    std::size_t i = 0;
    while (i < inlen) {
        const std::uint8_t b = s6[i];
        if (b == 0) break;
        if (b <= 0x7F) {
            if (!o.fits(1)) break;
            o.put(b);
            ++i;
            continue;
        }
        if (b <= 0xCF) {
            if (const std::uint8_t code = s5_of_s6_code(b)) {
                if (!o.fits(1)) break;
                o.put(code);
            }
            ++i;
            continue;
        }
        const std::size_t len = ZtS6ElemLen(s6 + i, inlen - i);
        if (len == 0) break;  // reaches past the input, or is damaged
        const std::uint8_t* e = s6 + i;
        if (b == 0xE0) {
            // a tab group too short to hold its tab stop gives a tab at 0
            const std::uint8_t p = len > 7 ? e[7] : 0;
            const std::uint8_t q = len > 8 ? e[8] : 0;
            const std::uint8_t tab[9] = {0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, p, q, 0xC1};
            if (!o.fits(sizeof tab)) break;
            for (std::uint8_t t : tab) o.put(t);
        } else if (b == 0xF0) {
            const std::uint16_t c5 = Ztmap6To5(ZtMakeChar(e[2], e[1]));
            if (c5 < 128) {
                // 0:0 would end the S5 string early: it is dropped
                if (c5 != 0) {
                    if (!o.fits(1)) break;
                    o.put(static_cast<std::uint8_t>(c5));
                }
            } else {
                if (!o.fits(4)) break;
                put_ext(o, c5, 0xC0);
            }
        } else if (b == 0xF2 || b == 0xF3) {
            if (!o.fits(3)) break;
            const std::uint8_t code = b == 0xF2 ? 0xC3 : 0xC4;
            o.put(code);
            o.put(e[1]);
            o.put(code);
        }
        i += len;
    }
    finish(o, length, i, size);
    return ZT_OK;
}
