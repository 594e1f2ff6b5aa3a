/*
 * Measures, walks, converts, copies, compares, searches and folds the white space of S6 byte
 * strings, their two-byte WS6 form and the older S5 form. Every S6 and S5 loop runs through the
 * Walk template. Its len() asks ZtS6ElemLen or ZtS5ElemLen for the next element and answers 0 at
 * the terminator, at the end of avail, or at an element that is malformed or would reach past
 * avail, so loops stop there and read no further. WWalk does the same for WS6 units. Each _Size
 * function counts the bytes its converter writes, and convert_to_block pairs the two to fill a
 * locked block. The simple helpers at the end know only a few codes and do not use the walks.
 */
#include "text/zts6.h"

#include "runtime/ztmm.h"
#include "text/xltwalk.h"

const std::uint8_t FL60Length[16] = {4, 5, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 6, 6, 6, 6};
const std::uint8_t FL5xLength[16] = {4, 9, 11, 3, 3, 5, 6, 7, 4, 5, 6, 6, 8, 10, 10, 12};

// Takes the element's own bytes at their word, with no bound on what may be read: for example, a
// 0xD2 code whose bytes 2 and 3 are 0x10, 0x01 gives 0x0110 = 272. Use ZtS6ElemLen where the
// readable length is known.
std::uint16_t ZtS6FuncSize(const std::uint8_t* p) {
    if (p[0] < 0xD0) return 1;
    if (p[0] < 0xF0) return static_cast<std::uint16_t>(p[2] | (p[3] << 8));
    return FL60Length[p[0] - 0xF0];
}

// An S5 variable-length code stores its length without its 4-byte head, so 4 is added: bytes 2 and
// 3 of 0x08, 0x00 give 12.
std::uint32_t ZtS5FuncSize(const std::uint8_t* p) {
    if (p[0] < 0xC0) return 1;
    if (p[0] < 0xD0) return FL5xLength[p[0] - 0xC0];
    return static_cast<std::uint32_t>(p[2] | (p[3] << 8)) + 4;
}

// The bounded form of ZtS6FuncSize. The length word is read only when all four head bytes are
// readable, and 0 is answered for a length under 4 or an element that would pass avail. For
// example, avail 3 at a 0xE0 code answers 0 without touching byte 3.
std::size_t ZtS6ElemLen(const std::uint8_t* p, std::size_t avail) {
    if (!p || avail == 0) return 0;
    const std::uint8_t b = p[0];
    std::size_t len;
    if (b < 0xD0) {
        len = 1;
    } else if (b < 0xF0) {
        if (avail < 4) return 0;
        len = static_cast<std::size_t>(p[2] | (p[3] << 8));
        if (len < 4) return 0;  // shorter than its own head: damaged
    } else {
        len = FL60Length[b - 0xF0];
    }
    return len <= avail ? len : 0;
}

// No minimum check is needed here, since adding 4 makes every variable-length S5 code at least as
// long as its own head.
std::size_t ZtS5ElemLen(const std::uint8_t* p, std::size_t avail) {
    if (!p || avail == 0) return 0;
    const std::uint8_t b = p[0];
    std::size_t len;
    if (b < 0xC0) {
        len = 1;
    } else if (b < 0xD0) {
        len = FL5xLength[b - 0xC0];
    } else {
        if (avail < 4) return 0;
        len = static_cast<std::size_t>(p[2] | (p[3] << 8)) + 4;
    }
    return len <= avail ? len : 0;
}

namespace ztxlt {

// Element-length functions of one shape, one per string form, each answering 0 at its form's
// terminator. A native string steps one byte, S6 and S5 use the bounded lengths above, and WS6
// steps two bytes until the unit 0, 0.
std::size_t native_elem(const std::uint8_t* p, std::size_t avail) {
    return (avail > 0 && p[0] != 0) ? 1 : 0;
}
std::size_t s6_elem(const std::uint8_t* p, std::size_t avail) {
    return (avail > 0 && p[0] != 0) ? ZtS6ElemLen(p, avail) : 0;
}
std::size_t s5_elem(const std::uint8_t* p, std::size_t avail) {
    return (avail > 0 && p[0] != 0) ? ZtS5ElemLen(p, avail) : 0;
}
std::size_t ws6_elem(const std::uint8_t* p, std::size_t avail) {
    return (avail >= 2 && (p[0] | p[1]) != 0) ? 2 : 0;
}

}  // namespace ztxlt

namespace {

// Lengths are answered in 16 bits and saturate instead of wrapping: 70000 gives 0xFFFF.
std::uint16_t u16(std::size_t n) {
    return n > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(n);
}

// Walks the elements of one string.  len() is 0 at the end: the terminator,
// the end of what may be read, or an element that cannot be taken whole.
template <std::size_t (*ElemLen)(const std::uint8_t*, std::size_t)>
struct Walk {
    // s may be null, and len() then answers 0, so a walk over a null string is empty.
    const std::uint8_t* s;
    std::size_t avail;
    // Callers advance pos only by the value len() just answered, so it stays on an element
    // boundary.
    std::size_t pos = 0;

    std::size_t len() const {
        if (!s || pos >= avail || s[pos] == 0) return 0;
        return ElemLen(s + pos, avail - pos);
    }
    const std::uint8_t* at() const { return s + pos; }
    // Reads without the checks in len(), so call it only after len() has answered nonzero.
    std::uint8_t byte() const { return s[pos]; }
};
using S6Walk = Walk<ZtS6ElemLen>;
using S5Walk = Walk<ZtS5ElemLen>;

// The end of a string: the offset of the first element that ends the walk.
std::size_t s6_end(const std::uint8_t* s, std::size_t avail) {
    S6Walk w{s, avail};
    for (std::size_t n; (n = w.len()) != 0;) w.pos += n;
    return w.pos;
}

// Builds an F0 element's character from its set byte p[2] and index byte p[1], the same argument
// order ZtWS6toS6 uses.
ZtChar ext_char(const std::uint8_t* p) {
    return ZtMakeChar(p[2], p[1]);
}
// An extended character takes two display columns when its set byte is from 36 to 224 inclusive,
// and one otherwise.
bool two_columns(const std::uint8_t* p) {
    return p[2] >= 36 && p[2] <= 224;
}
// The three one-byte codes that count as one display column and as one character met.
bool one_column_code(std::uint8_t b) {
    return b == 0x80 || b == 0x81 || b == 0x84;
}

// WS6 units.
struct WWalk {
    // more() is false on a null string, when fewer than two bytes remain, or at the unit 0, 0.
    // unit() answers 0 in those same cases, so a zero unit also marks the end. A unit reads low
    // byte first: index 0x41 with set 0x02 gives 0x0241.
    const std::uint8_t* s;
    std::size_t avail;
    std::size_t pos = 0;
    bool more() const { return s && pos + 2 <= avail && (s[pos] | s[pos + 1]) != 0; }
    unsigned unit() const { return more() ? static_cast<unsigned>(s[pos] | (s[pos + 1] << 8)) : 0; }
};

// Writes index then set and answers the byte after them, so callers chain d = put_unit(d, ...).
std::uint8_t* put_unit(std::uint8_t* d, std::uint8_t index, std::uint8_t set) {
    d[0] = index;
    d[1] = set;
    return d + 2;
}

// Each F0 element gets the index and set of the changed character, each set-0 byte is changed as a
// byte, and 0x80, 0x81 and 0x84 are counted but left alone. Every other code is skipped uncounted.
template <ZtChar (*Change)(ZtChar)>
std::uint16_t change_case(std::uint8_t* s, std::size_t avail) {
    S6Walk w{s, avail};
    std::size_t count = 0;
    for (std::size_t n; (n = w.len()) != 0; w.pos += n) {
        std::uint8_t* p = s + w.pos;
        if (p[0] == 0xF0) {
            const ZtChar c = Change(ext_char(p));
            p[1] = ZtCharIndex(c);
            p[2] = ZtCharSet(c);
            ++count;
        } else if (p[0] <= 0x7F) {
            p[0] = static_cast<std::uint8_t>(Change(p[0]));
            ++count;
        } else if (one_column_code(p[0])) {
            ++count;
        }
    }
    return u16(count);
}

}  // namespace

// Answers a byte offset, not a count of characters: 'A', a four-byte F0 element, 'B' gives 6.
std::uint16_t ZtS6StrLen(const std::uint8_t* s, std::size_t avail) {
    return u16(s6_end(s, avail));
}

// The S5 counterpart, also in bytes, ending where ZtS5ElemLen answers 0.
std::uint16_t ZtS5StrLen(const std::uint8_t* s, std::size_t avail) {
    S5Walk w{s, avail};
    for (std::size_t n; (n = w.len()) != 0;) w.pos += n;
    return u16(w.pos);
}

// Answers bytes, two per unit: three units before 0, 0 give 6.
std::uint16_t ZtWS6StrLen(const std::uint8_t* ws, std::size_t avail) {
    WWalk w{ws, avail};
    while (w.more()) w.pos += 2;
    return u16(w.pos);
}

// A wide F0 character counts 2 columns; any other F0 character, a set-0 byte or a one-column code
// counts 1; any other code counts 0. For example, 'A', an F0 character of set 40, then 0x80 gives
// 1 + 2 + 1 = 4.
std::uint16_t ZtS6DispStrLen(const std::uint8_t* s, std::size_t avail) {
    S6Walk w{s, avail};
    std::size_t cols = 0;
    for (std::size_t n; (n = w.len()) != 0; w.pos += n) {
        const std::uint8_t* p = w.at();
        if (p[0] == 0xF0) {
            cols += two_columns(p) ? 2 : 1;
        } else if (p[0] <= 0x7F || one_column_code(p[0])) {
            ++cols;
        }
    }
    return u16(cols);
}

// Both answer change_case's count of characters met, capped at 0xFFFF.
std::uint16_t ZtS6StrUpper(std::uint8_t* s, std::size_t avail) {
    return change_case<ZtCh6Upper>(s, avail);
}
std::uint16_t ZtS6StrLower(std::uint8_t* s, std::size_t avail) {
    return change_case<ZtCh6Lower>(s, avail);
}

// ---------------------------------------------------------------------------
// S6 <-> WS6

std::uint8_t* ZtS6toWS6(std::uint8_t* dst, const std::uint8_t* src, std::size_t avail) {
    // dst must hold ZtS6toWS6_Size(src) bytes.
    if (!dst) return nullptr;
    S6Walk w{src, avail};
    std::uint8_t* d = dst;
    for (std::size_t n; (n = w.len()) != 0; w.pos += n) {
        const std::uint8_t* p = w.at();
        const std::uint8_t b = p[0];
        if (b == 0xF0) {
            // 0:0 is no character (native bytes without one become it); as
            // a unit it would be the terminator and cut off the rest
            if (p[1] != 0 || p[2] != 0) d = put_unit(d, p[1], p[2]);
        } else if (b <= 0x7F) {
            // A set-0 byte becomes the unit (byte, 0). Its index is never 0 here, since the walk
            // stops at the terminator.
            d = put_unit(d, b, 0);
        } else if (b == 0x84) {
            // 0x84 becomes the set-0 unit 0x2D.
            d = put_unit(d, 0x2D, 0);
        } else if (b == 0x80 || b == 0x81 || (b >= 0xC7 && b <= 0xCF)) {
            // 0x80, 0x81 and the codes 0xC7 to 0xCF each become the set-0 unit 0x20.
            d = put_unit(d, 0x20, 0);
        }
        // other one-byte codes and the longer codes produce nothing
    }
    // The terminating unit is written but d is not moved past it, so the answer is the
    // terminator's address.
    put_unit(d, 0, 0);
    return d;
}

// Counts 2 for each F0 element and each code below 0xD0, plus 2 for the terminator; 'AB' gives 6.
// This covers every unit ZtS6toWS6 writes. It can exceed them, because that function writes
// nothing for an F0 element of 0:0 or for one-byte codes outside 0x80, 0x81, 0x84 and 0xC7 to
// 0xCF.
std::uint32_t ZtS6toWS6_Size(const std::uint8_t* src, std::size_t avail) {
    S6Walk w{src, avail};
    std::uint32_t size = 2;
    for (std::size_t n; (n = w.len()) != 0; w.pos += n) {
        const std::uint8_t b = w.byte();
        if (b == 0xF0 || b < 0xD0) size += 2;
    }
    return size;
}

namespace {
// Converts into a block sized by the matching _Size function.
template <std::uint32_t (*Size)(const std::uint8_t*, std::size_t),
          std::uint8_t* (*Convert)(std::uint8_t*, const std::uint8_t*, std::size_t)>
int convert_to_block(std::uint8_t** handle, const std::uint8_t* src) {
    // A null handle answers 1 without writing. Otherwise *handle is cleared first, so it is null
    // after every failure.
    if (!handle) return 1;
    *handle = nullptr;
    if (!src) return 1;
    void* block = nullptr;
    // Both Size and Convert run unbounded, so src must be terminated.
    if (!ZtmmAllocLocked_(Size(src, ZT_UNBOUNDED), &block)) return 1;
    *handle = static_cast<std::uint8_t*>(block);
    // Convert's answer is not needed, because the block holds the converted string from its start.
    Convert(*handle, src, ZT_UNBOUNDED);
    return 0;
}
}  // namespace

int ZtS6toWS6_Hdl(std::uint8_t** handle, const std::uint8_t* src) {
    return convert_to_block<ZtS6toWS6_Size, ZtS6toWS6>(handle, src);
}

// dst must hold ZtWS6toS6_Size(src) bytes.
std::uint8_t* ZtWS6toS6(std::uint8_t* dst, const std::uint8_t* src, std::size_t avail) {
    if (!dst) return nullptr;
    WWalk w{src, avail};
    std::uint8_t* d = dst;
    for (; w.more(); w.pos += 2) {
        const std::uint8_t index = src[w.pos];
        const std::uint8_t set = src[w.pos + 1];
        if (set != 0) {
            // A unit with a nonzero set becomes an extended character with lead byte 0xF0, and d
            // advances by whatever ZtPutExtChar answers.
            d += ZtPutExtChar(d, ZtMakeChar(set, index), 0xF0);
        } else {
            *d++ = index;
        }
    }
    *d = 0;
    // A set-0 unit always has a nonzero index here, because more() ends the walk at 0, 0. No zero
    // byte is therefore written before the final terminator, which the answer points at.
    return d;
}

std::uint32_t ZtWS6toS6_Size(const std::uint8_t* src, std::size_t avail) {
    WWalk w{src, avail};
    std::uint32_t size = 1;
    // 4 bytes for a unit with a nonzero set and 1 for a set-0 unit, on top of 1 for the
    // terminator: units (0x41, 0) and (0x05, 2) give 1 + 1 + 4 = 6.
    for (; w.more(); w.pos += 2) size += src[w.pos + 1] != 0 ? 4 : 1;
    return size;
}

int ZtWS6toS6_Hdl(std::uint8_t** handle, const std::uint8_t* src) {
    return convert_to_block<ZtWS6toS6_Size, ZtWS6toS6>(handle, src);
}

// ---------------------------------------------------------------------------
// Copies

namespace {

std::size_t budget_of(std::uint16_t maximum) {
    // 0 means the largest budget, 0xFFFF; any other maximum is used as it stands.
    return maximum == 0 ? 0xFFFF : maximum;
}

// Appends whole elements of src to d (already holding `have` bytes) while
// the total stays within `maximum`.  Tells whether a code or extended
// character was left out for want of room.
bool append_elements(std::uint8_t* d, std::size_t& have, const std::uint8_t* src, std::size_t avail,
                     std::size_t maximum) {
    S6Walk w{src, avail};
    for (std::size_t n; (n = w.len()) != 0; w.pos += n) {
        const std::uint8_t* p = w.at();
        // A set-0 byte that finds the budget full ends the append quietly. A longer element that
        // does not fit whole ends it with true. For example, with maximum 5 and have 3, a
        // four-byte F0 element needs 7 > 5 and answers true with have still 3. A one-byte code
        // counts as longer here.
        if (p[0] <= 0x7F) {
            if (have >= maximum) return false;
        } else if (have + n > maximum) {
            return true;
        }
        for (std::size_t k = 0; k < n; ++k) d[have++] = p[k];
    }
    return false;
}

}  // namespace

std::uint8_t* ZtS6StrCopy(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t maximum,
                          std::size_t avail) {
    if (!dst) return nullptr;
    std::size_t n = 0;
    // Starts from 0 bytes and ignores whether something was left out. n never exceeds the budget,
    // so the terminator at dst[n] needs maximum + 1 bytes.
    append_elements(dst, n, src, avail, budget_of(maximum));
    dst[n] = 0;
    return dst + n;
}

std::uint8_t* ZtS6CharCopy(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t columns,
                           std::uint16_t maximum, int stop, std::size_t avail) {
    if (!dst) return nullptr;
    if (maximum == 0) return dst;  // not even a terminator fits
    S6Walk w{src, avail};
    std::size_t copied = 0;
    unsigned cols = columns;
    // copied + 1 < maximum keeps one byte for the terminator, and cols counts down display columns
    // the way ZtS6DispStrLen counts them.
    for (std::size_t n; copied + 1 < maximum && cols > 0 && (n = w.len()) != 0; w.pos += n) {
        const std::uint8_t* p = w.at();
        const std::uint8_t b = p[0];
        if (b <= 0x7F) {
            dst[copied++] = b;
            --cols;
            continue;
        }
        // With stop set, a 0xCC or 0xCF code ends the copy before it is written.
        if (stop && (b == 0xCC || b == 0xCF)) break;
        const bool wide = b == 0xF0 && two_columns(p);
        // A wide character never splits: with one column left it ends the copy. For example, with
        // columns 3, 'A', 'B' and a wide F0 character, the copy stops after 'B' and answers dst +
        // 2.
        if (wide && cols < 2) break;
        // A longer element must leave room for the terminator. Codes other than F0 and the
        // one-column codes are copied but cost no column.
        if (copied + n >= maximum) break;
        for (std::size_t k = 0; k < n; ++k) dst[copied++] = p[k];
        if (b == 0xF0) {
            cols -= wide ? 2 : 1;
        } else if (one_column_code(b)) {
            --cols;
        }
    }
    dst[copied] = 0;
    return dst + copied;
}

std::uint8_t* ZtWS6StrCopy(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t maximum,
                           std::size_t avail) {
    if (!dst) return nullptr;
    // The budget counts source bytes copied. With maximum 5, two units (4 bytes) are copied and a
    // third would reach 6 > 5.
    const std::size_t max = budget_of(maximum);
    WWalk w{src, avail};
    std::uint8_t* d = dst;
    // only whole units within the maximum, so an odd maximum never lets a
    // unit run one byte past it
    for (; w.pos + 2 <= max && w.more(); w.pos += 2) d = put_unit(d, src[w.pos], src[w.pos + 1]);
    put_unit(d, 0, 0);
    return d;
}

std::uint8_t* ZtS6StrCat(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t maximum,
                         std::size_t avail) {
    if (!dst) return nullptr;
    // Appending starts at dst's current length, found by an unbounded walk, so dst must already be
    // terminated. The budget includes dst's own bytes.
    std::size_t n = ZtS6StrLen(dst);
    const bool left_out = append_elements(dst, n, src, avail, budget_of(maximum));
    dst[n] = 0;
    // The terminator is written after whatever did fit. When an element was left out, the answer
    // is dst instead of the terminator, which tells the caller the append was cut.
    return left_out ? dst : dst + n;
}

// ---------------------------------------------------------------------------
// Compares

int ZtS6Cmp(const std::uint8_t* a, const std::uint8_t* b, std::uint16_t n, int exact,
            std::size_t avail_a, std::size_t avail_b) {
    // Each string ends at its first element that cannot be taken whole, so
    // every element met below is complete; positions stay on element
    // boundaries of their own string.
    const std::size_t ea = a ? s6_end(a, avail_a) : 0;
    const std::size_t eb = b ? s6_end(b, avail_b) : 0;
    // Set-0 bytes and extended characters cost one unit of budget each, and codes cost none. Each
    // unit spent moves both strings forward, so the default of the longer length cannot run out
    // before a string ends.
    std::size_t budget = n != 0 ? n : (ea > eb ? ea : eb);
    std::size_t pa = 0, pb = 0;
    // An ended string reads as 0 from then on, as if it sat on its terminator.
    auto ca = [&] { return pa < ea ? a[pa] : std::uint8_t{0}; };
    auto cb = [&] { return pb < eb ? b[pb] : std::uint8_t{0}; };
    // Moves past one element. Jumping to e on a zero answer keeps the loop from stalling.
    auto step = [](const std::uint8_t* s, std::size_t& p, std::size_t e) {
        const std::size_t k = ZtS6ElemLen(s + p, e - p);
        p = k != 0 ? p + k : e;
    };
    for (;;) {
        if (budget == 0) return 0;
        // Two strings that end together within the budget are equal, also
        // when they got there by ignoring case; one that ends first differs.
        if (ca() == 0 || cb() == 0) return (ca() == 0 && cb() == 0) ? 0 : 1;
        while (ca() == cb()) {
            if (budget == 0 || ca() == 0) return 0;
            const std::uint8_t x = ca();
            if (x == 0xF0) {
                const ZtChar va = ext_char(a + pa), vb = ext_char(b + pb);
                // Equal F0 leads still compare their characters: exactly with exact, and through
                // ZtCh6Upper without it.
                if (va != vb && (exact || ZtCh6Upper(va) != ZtCh6Upper(vb))) return 1;
                pa += 4;
                pb += 4;
                --budget;
            } else if (x >= 0x80) {
                // each string steps over its own code: two variable-length
                // codes of one kind may differ in length
                step(a, pa, ea);
                step(b, pb, eb);
            } else {
                ++pa;
                ++pb;
                --budget;
            }
        }
        if (budget == 0) return 0;
        const std::uint8_t x = ca(), y = cb();
        // When the leads differ, a byte of 0x80 or above on either side is skipped alone, a's
        // first, and matching resumes. Codes therefore never make two strings differ, and an F0
        // element facing another byte is skipped the same way.
        if (x >= 0x80) {
            step(a, pa, ea);
            continue;
        }
        if (y >= 0x80) {
            step(b, pb, eb);
            continue;
        }
        // a string that has ended differs from one that has not (a space is
        // 32 away from the terminator, but is no case of it)
        if (x == 0 || y == 0) return 1;
        // Without exact, two set-0 bytes exactly 32 apart count as a case pair: 0x61 matches 0x41,
        // while 0x61 against 0x42 differs.
        if (exact || (x - y != 32 && y - x != 32)) return 1;
        ++pa;
        ++pb;
        --budget;
    }
}

int ZtWS6Cmp(const std::uint8_t* a, const std::uint8_t* b, int n, int exact, std::size_t avail_a,
             std::size_t avail_b) {
    if (n == 0) {
        const int la = ZtWS6StrLen(a, avail_a), lb = ZtWS6StrLen(b, avail_b);
        // The default budget is the longer string's length in bytes, and n counts bytes as well,
        // since each unit costs 2.
        n = la > lb ? la : lb;
    }
    long budget = n;
    WWalk wa{a, avail_a}, wb{b, avail_b};
    for (;;) {
        if (budget <= 0 || wa.unit() == 0 || wb.unit() == 0) break;
        while (wa.unit() == wb.unit()) {
            if (budget <= 0 || wa.unit() == 0) return 0;
            wa.pos += 2;
            wb.pos += 2;
            // An odd budget ends with the last unit compared: n 3 goes 3 to 1 after the first pair
            // and to -1 after the second.
            budget -= 2;
        }
        if (budget <= 0) return 0;
        // (a unit of 0 never has the upper case of another unit, so neither
        // walk steps past its end here)
        if (exact || ZtCh6Upper(static_cast<ZtChar>(wa.unit())) !=
                         ZtCh6Upper(static_cast<ZtChar>(wb.unit())))
            return 1;
        wa.pos += 2;
        wb.pos += 2;
        budget -= 2;
    }
    // Budget spent (an odd one may go below 0), or both strings ended
    // together: equal.  One string ended with budget left: different.
    if (budget <= 0) return 0;
    return (wa.unit() == 0 && wb.unit() == 0) ? 0 : 1;
}

int ZtS6Cmp_Hdl(const std::uint8_t* a, const std::uint8_t* b, std::uint16_t n, int exact) {
    // Null strings answer -1 here. ZtS6Cmp itself would treat them as empty. Both strings are then
    // compared unbounded.
    if (!a || !b) return -1;
    return ZtS6Cmp(a, b, n, exact);
}

int ZtWS6Cmp_Hdl(const std::uint8_t* a, const std::uint8_t* b, int n, int exact) {
    // The same null check before an unbounded ZtWS6Cmp.
    if (!a || !b) return -1;
    return ZtWS6Cmp(a, b, n, exact);
}

// ---------------------------------------------------------------------------
// Search

namespace {
// Only set-0 bytes and F0 characters can match; a code never does, even when its lead byte equals
// value. An F0 match answers its index byte, p + 1. With last set the walk runs to the end and
// keeps the latest hit, so both forms answer null when nothing matches.
const std::uint8_t* find_char(const std::uint8_t* s, ZtChar value, std::size_t avail, bool last) {
    S6Walk w{s, avail};
    const std::uint8_t* found = nullptr;
    for (std::size_t n; (n = w.len()) != 0; w.pos += n) {
        const std::uint8_t* p = w.at();
        const std::uint8_t* hit = nullptr;
        if (p[0] == 0xF0) {
            if (ext_char(p) == value) hit = p + 1;
        } else if (p[0] <= 0x7F && p[0] == value) {
            hit = p;
        }
        if (hit) {
            if (!last) return hit;
            found = hit;
        }
    }
    return found;
}
}  // namespace

const std::uint8_t* ZtS6StrChr(const std::uint8_t* s, ZtChar value, std::size_t avail) {
    return find_char(s, value, avail, false);
}

const std::uint8_t* ZtS6StrRChr(const std::uint8_t* s, ZtChar value, std::size_t avail) {
    return find_char(s, value, avail, true);
}

// ---------------------------------------------------------------------------
// White space

namespace {
bool white_byte(unsigned b) {
    // The white bytes: 0x20 and 0x0A among set-0 bytes, and the one-byte codes 0x81, 0xCC and
    // 0xCF.
    return b == 0x81 || b == 0xCC || b == 0xCF || b == 0x20 || b == 0x0A;
}
}  // namespace

std::uint8_t* ZtS6White2Space(std::uint8_t* dst, const std::uint8_t* src, std::size_t avail) {
    if (!dst) return nullptr;
    S6Walk w{src, avail};
    std::uint8_t* d = dst;
    bool in_run = false;
    for (std::size_t n; (n = w.len()) != 0; w.pos += n) {
        const std::uint8_t* p = w.at();
        // Any 0xE0 variable-length code is white whatever its length, as is a one-byte element
        // that white_byte accepts. A run of white elements emits a single 0x20: 'A', 0x81, 0x20,
        // 'B' becomes 'A', 0x20, 'B'.
        const bool white = p[0] == 0xE0 || (n == 1 && white_byte(p[0]));
        if (white) {
            if (!in_run) *d++ = 0x20;
            in_run = true;
            continue;
        }
        in_run = false;
        for (std::size_t k = 0; k < n; ++k) *d++ = p[k];
    }
    *d = 0;
    // Every non-white element is copied whole, and the answer is the terminator's address.
    return d;
}

std::uint8_t* ZtWS6White2Space(std::uint8_t* dst, const std::uint8_t* src, std::size_t avail) {
    if (!dst) return nullptr;
    WWalk w{src, avail};
    std::uint8_t* d = dst;
    bool in_run = false;
    for (; w.more(); w.pos += 2) {
        const std::uint8_t index = src[w.pos], set = src[w.pos + 1];
        // Only set-0 units are tested, so a unit with a nonzero set is never white and is copied
        // unchanged.
        if (set == 0 && white_byte(index)) {
            if (!in_run) d = put_unit(d, 0x20, 0);
            in_run = true;
            continue;
        }
        in_run = false;
        d = put_unit(d, index, set);
    }
    put_unit(d, 0, 0);
    return d;
}

// ---------------------------------------------------------------------------
// Simple helpers

namespace {
// The only lengths the simple helpers know: 0xF0 is 4 bytes, 0xF2 and 0xF3 are 3, and everything
// else, variable-length codes included, is taken as 1.
std::size_t zt_simple_len(std::uint8_t b) {
    if (b == 0xF0) return 4;
    if (b == 0xF2 || b == 0xF3) return 3;
    return 1;
}
}  // namespace

std::uint16_t ztstrlen(const std::uint8_t* s, std::size_t avail) {
    if (!s) return 0;
    std::size_t i = 0;
    // Stops before an element that would pass avail and answers the bytes before it. A null string
    // answers 0.
    while (i < avail && s[i] != 0) {
        const std::size_t n = zt_simple_len(s[i]);
        if (n > avail - i) break;
        i += n;
    }
    return u16(i);
}

std::uint8_t* ztstrcpy(std::uint8_t* dst, const std::uint8_t* s, std::size_t avail) {
    if (!dst) return nullptr;
    std::size_t i = 0;
    while (s && i < avail && s[i] != 0) {
        // Only 0xF0 is taken as longer than one byte, so 0xF2 and 0xF3 are copied a byte at a
        // time. A null source gives an empty string, and the answer is dst itself, not the
        // terminator.
        const std::size_t n = s[i] == 0xF0 ? 4 : 1;
        if (n > avail - i) break;
        for (std::size_t k = 0; k < n; ++k, ++i) dst[i] = s[i];
    }
    dst[i] = 0;
    return dst;
}

std::uint8_t* ztstr2wstr(std::uint8_t* wdst, const std::uint8_t* s, std::size_t avail) {
    if (!wdst) return nullptr;
    std::uint8_t* d = wdst;
    std::size_t i = 0;
    while (s && i < avail && s[i] != 0) {
        // An 0xF0 element becomes the unit (index, set). Every other byte, codes included, becomes
        // a set-0 unit. The answer is the terminating unit.
        if (s[i] == 0xF0) {
            if (avail - i < 4) break;
            d = put_unit(d, s[i + 1], s[i + 2]);
            i += 4;
        } else {
            d = put_unit(d, s[i], 0);
            ++i;
        }
    }
    put_unit(d, 0, 0);
    return d;
}

std::uint8_t* wstr2ztstr(std::uint8_t* dst, const std::uint8_t* ws, std::size_t avail) {
    if (!dst) return nullptr;
    // ZtWS6toS6's answer, the terminator, is dropped so that dst itself is answered.
    ZtWS6toS6(dst, ws, avail);
    return dst;
}
