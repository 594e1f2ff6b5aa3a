/*
 * Checks the S6 string routines. Bytes below 0x80 are characters, 0x80 to 0xBF one-byte codes, and
 * 0xC0 and up lead longer elements whose lengths come from the lead byte or from a little-endian
 * length word in bytes 2 and 3. S5 reads the same lead bytes with other lengths, and WS6 stores
 * each character as an index-then-set unit ended by a zero unit. The functions here measure
 * elements and strings, count display columns, change case, convert between S6 and WS6, copy,
 * append, compare, search and fold white space. Walking whole elements is the common thread: a
 * byte inside a code or a length word is never read as a character or a terminator.
 */
#include "text/zts6.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/ztmm.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// S6 strings used below, terminator included.
const Bytes kExtA = {0xF0, 0x29, 0x01, 0xF0};  // 1:41, e acute

// Joins byte pieces into one string so cases can be built from named parts.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes r;
    for (const Bytes& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// S6 gives 0xC0-0xCF one byte, 0xD0 its length word (0x0108 here), and 0xF0-0xFF a length indexed
// by the low nibble in FL60Length. S5 takes 0xC0-0xCF from FL5xLength and adds 4 to the length
// word for 0xD0, 0xF0, 0xF1, 0xFE and 0xFF.
TEST(S6, ElementLengths) {
    struct Case {
        Bytes el;
        unsigned s6, s5;
    } cases[] = {
        {{0x41}, 1, 1},
        {{0x80}, 1, 1},
        {{0xBF}, 1, 1},
        {{0xC0, 0, 0, 0}, 1, 4},
        {{0xCF, 0, 0, 0}, 1, 12},
        {{0xD0, 0x00, 0x08, 0x01}, 0x108, 0x108 + 4},
        {{0xF0, 0, 0, 0}, 4, 0 + 4},
        {{0xF1, 0, 0, 0}, 5, 4},
        {{0xFF, 0, 0, 0}, 6, 4},
        {{0xFE, 0, 0xFF, 0xFF}, 6, 0xFFFF + 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZtS6FuncSize(c.el.data()), c.s6) << std::hex << int(c.el[0]);
        EXPECT_EQ(ZtS5FuncSize(c.el.data()), c.s5) << std::hex << int(c.el[0]);
    }
    const std::uint8_t fl60[16] = {4, 5, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 6, 6, 6, 6};
    const std::uint8_t fl5x[16] = {4, 9, 11, 3, 3, 5, 6, 7, 4, 5, 6, 6, 8, 10, 10, 12};
    EXPECT_EQ(std::memcmp(FL60Length, fl60, 16), 0);
    EXPECT_EQ(std::memcmp(FL5xLength, fl5x, 16), 0);
}

TEST(S6, LengthsWalkWholeElements) {
    // a variable-length code whose length word holds a zero byte
    const Bytes d0 = {0xD0, 0x01, 0x06, 0x00, 0x00, 0xD0};
    Bytes s = cat({{'a'}, d0, kExtA, {'b', 0}});
    // Traced: 'a' 1 + the 0xD0 code 6 (its word is 0x0006) + extended 4 + 'b' 1 = 12. A bytewise
    // scan would stop at the zero inside the length word.
    EXPECT_EQ(ZtS6StrLen(s.data()), 12);
    EXPECT_EQ(ZtS6StrLen(nullptr), 0);
    EXPECT_EQ(ZtS6StrLen(Bytes{0}.data()), 0);

    struct Case {
        Bytes s;
        std::size_t avail;
        unsigned len;
    } cases[] = {
        {{'a', 0xF0, 0x29, 0x01}, 4, 1},                // cut-off extended character
        {{'a', 0xD0, 0x01, 0x00, 0x00, 'b', 0}, 7, 1},  // length 0: damaged
        {{'a', 0xD0, 0x01, 0x03, 0x00, 'b', 0}, 7, 1},  // shorter than its head
        {{'a', 0xD0, 0x01, 0x40, 0x00, 'b', 0}, 7, 1},  // runs past the end
        {{'a', 0xD0, 0x01}, 3, 1},
        {{'a', 'b', 'c'}, 3, 3},  // no terminator in sight
    };
    // Each damaged or cut-off element, and the avail bound, stops the count before that element,
    // so 'a' alone counts.
    for (const Case& c : cases) EXPECT_EQ(ZtS6StrLen(c.s.data(), c.avail), c.len);

    // S5: the length word (4) does not count the code's own four-byte head
    const Bytes s5 = {'a',  0xC3, 0x01, 0xC3, 0xD0, 0x00, 0x04,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0xBF, 0};
    // Traced: 'a' 1 + 0xC3 element 3 (FL5xLength[3]) + 0xD0 word 4 + 4 + 0xBF 1 = 13; with 11
    // bytes the 0xD0 element would end at 12, so only 4 count.
    EXPECT_EQ(ZtS5StrLen(s5.data()), 13);
    EXPECT_EQ(ZtS5StrLen(s5.data(), 11), 4);  // the D0 code runs past 11 bytes
    const Bytes ws = {'a', 0, 0, 1, 'b', 0, 0, 0, 'c', 0};
    // Unit (0, 1) is not the terminator because its set byte is nonzero; three units, 6 bytes.
    EXPECT_EQ(ZtWS6StrLen(ws.data()), 6);
    EXPECT_EQ(ZtWS6StrLen(ws.data(), 5), 4);
    EXPECT_EQ(ZtWS6StrLen(nullptr), 0);
}

// Sets 36 and 224 count two columns, sets 35 and 225 one; the code elements in the mixed case add
// columns only for some of them.
TEST(S6, DisplayLength) {
    struct Case {
        Bytes s;
        unsigned cols;
    } cases[] = {
        {{0xF0, 0x41, 0x24, 0xF0, 0}, 2},  // set 36
        {{0xF0, 0x41, 0x23, 0xF0, 0}, 1},  // set 35
        {{0xF0, 0x41, 0xE1, 0xF0, 0}, 1},  // set 225
        {{0xF0, 0x41, 0xE0, 0xF0, 0}, 2},  // set 224
        {{'a', 0x80, 0x81, 0x84, 0x82, 0xCC, 0xF2, 1, 0xF2, 0}, 4},
        {{0xD0, 0, 4, 0, 'x', 0}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ZtS6DispStrLen(c.s.data()), c.cols);
    EXPECT_EQ(ZtS6DispStrLen(nullptr), 0);
}

// The 'a' inside the 0xF2 pair is part of the code and is left in lower case.
TEST(S6, CaseChangeCountsCharacters) {
    Bytes s = {'a', 'B', '1', 0xF0, 41, 1, 0xF0, 0x84, 0xCC, 0xF2, 'a', 0xF2, 0};
    EXPECT_EQ(ZtS6StrUpper(s.data()), 5);  // a B 1 e-acute and the hyphen
    EXPECT_EQ(s, (Bytes{'A', 'B', '1', 0xF0, 40, 1, 0xF0, 0x84, 0xCC, 0xF2, 'a', 0xF2, 0}));
    EXPECT_EQ(ZtS6StrLower(s.data()), 5);
    EXPECT_EQ(s, (Bytes{'a', 'b', '1', 0xF0, 41, 1, 0xF0, 0x84, 0xCC, 0xF2, 'a', 0xF2, 0}));
}

TEST(S6, ToWS6AndBack) {
    Bytes w(32, 0xEE);
    const Bytes s = {0x41, 0x84, 0x83, 0x80, 0x00};
    std::uint8_t* end = ZtS6toWS6(w.data(), s.data());
    // 0x83 produces no unit, so three units (6 bytes) lead to the terminator unit, and the
    // returned pointer sits on it.
    EXPECT_EQ(end, w.data() + 6);
    EXPECT_EQ(Bytes(w.begin(), w.begin() + 8), (Bytes{0x41, 0, 0x2D, 0, 0x20, 0, 0, 0}));
    // The size counts each of the four elements as a unit plus the terminator: 5 * 2 = 10.
    EXPECT_EQ(ZtS6toWS6_Size(s.data()), 10u);  // the dropped 0x83 counted too

    // 0:0 (what native bytes without a character become) is no character:
    // as a unit it would be the terminator and cut the rest of the string
    const Bytes none = {'a', 0xF0, 0x00, 0x00, 0xF0, 'b', 0};
    std::fill(w.begin(), w.end(), 0xEE);
    end = ZtS6toWS6(w.data(), none.data());
    EXPECT_EQ(Bytes(w.data(), end + 2), (Bytes{'a', 0, 'b', 0, 0, 0}));
    EXPECT_EQ(ZtWS6StrLen(w.data()), 4);

    const Bytes mixed = cat({kExtA, {0xC7, 0xCF, 0xC6, 0xD0, 0, 4, 0, 0xF1, 1, 2, 3, 4, 'z', 0}});
    std::fill(w.begin(), w.end(), 0xEE);
    end = ZtS6toWS6(w.data(), mixed.data());
    EXPECT_EQ(Bytes(w.data(), end + 2), (Bytes{41, 1, 0x20, 0, 0x20, 0, 'z', 0, 0, 0}));
    // The size can be larger than what is written because dropped elements are still counted.
    EXPECT_LE(static_cast<std::size_t>(end + 2 - w.data()), ZtS6toWS6_Size(mixed.data()));

    Bytes back(32, 0xEE);
    std::uint8_t* t = ZtWS6toS6(back.data(), w.data());
    EXPECT_EQ(Bytes(back.data(), t + 1), cat({kExtA, {0x20, 0x20, 'z', 0}}));
    // Extended 4 + two spaces and 'z' 3 + terminator 1.
    EXPECT_EQ(ZtWS6toS6_Size(w.data()), 4u + 3u + 1u);

    std::uint8_t* h = nullptr;
    ASSERT_EQ(ZtS6toWS6_Hdl(&h, mixed.data()), 0);
    // The block is sized by _Size, not by what the conversion writes.
    EXPECT_EQ(ZtmmSize_(h), ZtS6toWS6_Size(mixed.data()));
    EXPECT_EQ(Bytes(h, h + 10), (Bytes{41, 1, 0x20, 0, 0x20, 0, 'z', 0, 0, 0}));
    std::uint8_t* h2 = nullptr;
    ASSERT_EQ(ZtWS6toS6_Hdl(&h2, h), 0);
    EXPECT_EQ(Bytes(h2, h2 + 8), cat({kExtA, {0x20, 0x20, 'z', 0}}));
    ZtmmFree_(h);
    ZtmmFree_(h2);
    // A null source returns 1 and sets the handle to null; a null handle pointer also returns 1.
    EXPECT_EQ(ZtS6toWS6_Hdl(&h, nullptr), 1);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ZtWS6toS6_Hdl(nullptr, w.data()), 1);
}

TEST(S6, HdlRefusesTooLargeBlocks) {
    // 0x8000 characters need 0x10002 bytes as WS6: more than a block holds
    Bytes s(0x8000, 'a');
    // 0x8000 units plus the terminator unit come to 0x10002 bytes.
    s.push_back(0);
    std::uint8_t* h = reinterpret_cast<std::uint8_t*>(0x1);
    EXPECT_EQ(ZtS6toWS6_Hdl(&h, s.data()), 1);
    EXPECT_EQ(h, nullptr);
}

// max bounds the bytes copied, not counting the terminator, and only whole elements are taken:
// with max 3, 'a' and 'b' fit but the four-byte extended character does not; 0 sets no bound.
// Buffers get max + 1 + 8 bytes so an overrun would show in the fill bytes.
TEST(S6, StrCopyTakesWholeElements) {
    struct Case {
        Bytes src;
        std::uint16_t max;
        Bytes out;
    } cases[] = {
        {cat({{'a', 'b'}, kExtA, {0}}), 3, {'a', 'b'}},
        {cat({{'a', 'b'}, kExtA, {0}}), 6, cat({{'a', 'b'}, kExtA})},
        {cat({{'a', 'b'}, kExtA, {'c', 0}}), 6, cat({{'a', 'b'}, kExtA})},
        {{'a', 'b', 'c', 0}, 0, {'a', 'b', 'c'}},  // 0: no limit to speak of
        {{'a', 0xCC, 'b', 0}, 1, {'a'}},
    };
    for (const Case& c : cases) {
        Bytes d(c.max + 1 + 8, 0xEE);
        std::uint8_t* t = ZtS6StrCopy(d.data(), c.src.data(), c.max);
        EXPECT_EQ(Bytes(d.data(), t), c.out);
        EXPECT_EQ(*t, 0);
    }
}

// cols bounds display columns and max bounds bytes including the terminator; a nonzero stop ends
// the copy at 0xCC. A wide character needs two free columns, and the 0xC6 codes take none, so 'x'
// still fits in one column.
TEST(S6, CharCopyHonoursColumnsAndBytes) {
    const Bytes wide = {0xF0, 0x10, 0x30, 0xF0};  // set 48: two columns
    struct Case {
        Bytes src;
        std::uint16_t cols, max;
        int stop;
        Bytes out;
    } cases[] = {
        {{'a', 'b', 'c', 0}, 2, 10, 0, {'a', 'b'}},
        {{'a', 'b', 'c', 0}, 9, 3, 0, {'a', 'b'}},  // terminator included in max
        {{'a', 0xCC, 'b', 0}, 9, 10, 1, {'a'}},
        {{'a', 0xCC, 'b', 0}, 9, 10, 0, {'a', 0xCC, 'b'}},
        {cat({{'a'}, wide, {0}}), 2, 10, 0, {'a'}},  // a wide character needs 2 columns
        {cat({{'a'}, wide, {0}}), 3, 10, 0, cat({{'a'}, wide})},
        {cat({{'a'}, kExtA, {0}}), 9, 5, 0, {'a'}},  // 1 + 4 reaches max
        {cat({{'a'}, kExtA, {0}}), 9, 6, 0, cat({{'a'}, kExtA})},
        {{0x80, 0x84, 'x', 0}, 2, 10, 0, {0x80, 0x84}},
        {{0xC6, 0xC6, 'x', 0}, 1, 10, 0, {0xC6, 0xC6, 'x'}},  // codes without a column
        {{'a', 'b', 0}, 9, 1, 0, {}},
    };
    for (const Case& c : cases) {
        Bytes d(c.max + 8, 0xEE);
        std::uint8_t* t = ZtS6CharCopy(d.data(), c.src.data(), c.cols, c.max, c.stop);
        EXPECT_EQ(Bytes(d.data(), t), c.out);
        EXPECT_EQ(*t, 0);
        EXPECT_LE(static_cast<std::size_t>(t - d.data()) + 1, std::size_t{c.max});
    }
    std::uint8_t guard = 0xEE;
    // max 0 leaves no room even for the terminator: nothing is written and the destination comes
    // back.
    EXPECT_EQ(ZtS6CharCopy(&guard, Bytes{'a', 0}.data(), 9, 0, 0), &guard);
    EXPECT_EQ(guard, 0xEE);
}

TEST(S6, WS6CopyStaysWithinAnOddMaximum) {
    const Bytes ws = {'a', 0, 'b', 0, 'c', 0, 0, 0};
    Bytes d(16, 0xEE);
    // max 3 allows only one whole unit; the terminator unit follows it and t points at that
    // terminator.
    std::uint8_t* t = ZtWS6StrCopy(d.data(), ws.data(), 3);
    EXPECT_EQ(t, d.data() + 2);  // one unit: two would need 4 bytes
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 5), (Bytes{'a', 0, 0, 0, 0xEE}));
    t = ZtWS6StrCopy(d.data(), ws.data(), 0);
    EXPECT_EQ(Bytes(d.data(), t + 2), ws);
}

TEST(S6, StrCatAnswersTheDestinationWhenACodeDoesNotFit) {
    Bytes d = {'x', 'y', 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const Bytes src = cat({{'a'}, kExtA, {0}});
    // 'xy' plus 'a' is 3 bytes within max 4, but the extended character would make 7, so it is
    // left off and the start of the destination is returned instead of its end.
    std::uint8_t* r = ZtS6StrCat(d.data(), src.data(), 4);
    EXPECT_EQ(r, d.data());
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 4), (Bytes{'x', 'y', 'a', 0}));

    Bytes e(16, 0xEE);
    e[0] = 'x';
    e[1] = 0;
    r = ZtS6StrCat(e.data(), src.data(), 0);
    EXPECT_EQ(r, e.data() + 6);
    EXPECT_EQ(Bytes(e.begin(), e.begin() + 7), cat({{'x', 'a'}, kExtA, {0}}));
    e[0] = 'x';
    e[1] = 0;
    // When a plain character does not fit, the copy stops and the pointer to the terminator is
    // returned as usual.
    r = ZtS6StrCat(e.data(), Bytes{'a', 'b', 'c', 0}.data(), 2);  // letters stop quietly
    EXPECT_EQ(r, e.data() + 2);
    EXPECT_EQ(Bytes(e.begin(), e.begin() + 3), (Bytes{'x', 'a', 0}));
}

// Returns 0 when equal and 1 when not. Without exact, case is ignored, so bytes 32 apart and
// C(1,41) against C(1,40) match. n limits the characters compared. Codes such as 0x80 or a 0xD0
// element are stepped over on either side, whatever their length.
TEST(S6, Cmp) {
    const Bytes E40 = {0xF0, 40, 1, 0xF0}, E41 = {0xF0, 41, 1, 0xF0};
    const Bytes code = {0xD0, 0x01, 0x05, 0x00, 0xD0};
    struct Case {
        Bytes a, b;
        std::uint16_t n;
        int exact, result;
    } cases[] = {
        {{'a', 'b', 'c', 0}, {'A', 'B', 'C', 0}, 0, 0, 0},
        {{'a', 'b', 'c', 0}, {'A', 'B', 'C', 0}, 0, 1, 1},
        {{0x5B, 0}, {0x7B, 0}, 0, 0, 0},  // 32 apart
        {{0}, {'a', 0}, 0, 0, 1},
        {{0}, {0}, 0, 0, 0},
        {{'a', 'b', 0}, {'a', 'b', 'c', 0}, 0, 0, 1},
        {{'a', 'b', 'x', 0}, {'a', 'b', 'y', 0}, 2, 1, 0},  // within the budget
        {{'a', 0}, {'a', ' ', 0}, 0, 0, 1},                 // a space is no case of the end
        // a budget beyond both strings: ignoring case they still end together
        {{'a', 'B', 0}, {'A', 'b', 0}, 10, 0, 0},
        {{'a', 'B', 0}, {'A', 'b', 'c', 0}, 10, 0, 1},
        {{'a', 0x80, 0}, {'a', 0}, 0, 1, 0},  // a trailing code is stepped over
        {cat({E41, {0}}), cat({E40, {0}}), 0, 0, 0},
        {cat({E41, {0}}), cat({E40, {0}}), 0, 1, 1},
        {cat({{'a'}, code, {'b', 0}}), {'a', 'b', 0}, 0, 1, 0},  // codes are stepped over
        {{'a', 'b', 0}, cat({{'a'}, code, {'b', 0}}), 0, 1, 0},
        {cat({{'a'}, code, {'b', 0}}), {'a', 0xD0, 0x01, 0x07, 0x00, 0, 0, 0xD0, 'b', 0}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZtS6Cmp(c.a.data(), c.b.data(), c.n, c.exact), c.result)
            << c.a.size() << "/" << c.b.size();
    }
    // A null string makes the _Hdl form return -1.
    EXPECT_EQ(ZtS6Cmp_Hdl(nullptr, Bytes{0}.data(), 0, 0), -1);
    EXPECT_EQ(ZtS6Cmp_Hdl(Bytes{'a', 0}.data(), Bytes{'a', 0}.data(), 0, 0), 0);
}

// Same rules over two-byte units; an odd n of 3 still yields equality here.
TEST(S6, WS6Cmp) {
    struct Case {
        Bytes a, b;
        int n, exact, result;
    } cases[] = {
        {{'a', 0, 'b', 0, 0, 0}, {'a', 0, 'b', 0, 0, 0}, 0, 1, 0},
        {{'a', 0, 'b', 0, 0, 0}, {'A', 0, 'B', 0, 0, 0}, 0, 0, 0},
        {{'a', 0, 'b', 0, 0, 0}, {'A', 0, 'B', 0, 0, 0}, 0, 1, 1},
        {{41, 1, 0, 0}, {40, 1, 0, 0}, 0, 0, 0},
        {{'a', 0, 0, 0}, {'a', 0, 'b', 0, 0, 0}, 0, 0, 1},
        {{'a', 0, 'x', 0, 0, 0}, {'a', 0, 'y', 0, 0, 0}, 2, 1, 0},
        {{0, 0}, {0, 0}, 0, 0, 0},
        {{0, 0}, {'a', 0, 0, 0}, 0, 0, 1},
        {{'a', 0, 'B', 0, 0, 0}, {'A', 0, 'b', 0, 0, 0}, 10, 0, 0},
        {{'a', 0, 'B', 0, 0, 0}, {'A', 0, 'b', 0, 0, 0}, 3, 0, 0},  // odd budget
        {{'a', 0, 'B', 0, 0, 0}, {'A', 0, 'b', 0, 'c', 0, 0, 0}, 10, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ZtWS6Cmp(c.a.data(), c.b.data(), c.n, c.exact), c.result);
    EXPECT_EQ(ZtWS6Cmp_Hdl(Bytes{0, 0}.data(), nullptr, 0, 0), -1);
}

TEST(S6, StrChrFindsCharactersNotCodeBytes) {
    // 0x41 inside the code and in the extended character's index is no match
    const Bytes s = {0xD0, 0x41, 0x05, 0x00, 0xD0, 'A', 0xF0, 0x41, 0x01, 0xF0, 'A', 0};
    // 0x41 inside the 0xD0 code and in the extended character's index is skipped, so the plain 'A'
    // at offset 5 is found first.
    EXPECT_EQ(ZtS6StrChr(s.data(), 'A'), s.data() + 5);
    EXPECT_EQ(ZtS6StrRChr(s.data(), 'A'), s.data() + 10);
    // For an extended character the pointer lands on its index byte, one past the 0xF0 lead.
    EXPECT_EQ(ZtS6StrChr(s.data(), ZtMakeChar(1, 0x41)), s.data() + 7);
    EXPECT_EQ(ZtS6StrRChr(s.data(), ZtMakeChar(1, 0x41)), s.data() + 7);
    EXPECT_EQ(ZtS6StrChr(s.data(), 'B'), nullptr);
    EXPECT_EQ(ZtS6StrRChr(s.data(), 0), nullptr);
}

TEST(S6, WhiteSpaceRuns) {
    const Bytes s = cat({{' ', 0x0A, 0x81, 'a', 0xCC, 0xCF},
                         {0xE0, 0x11, 0x0C, 0, 0, 0, 0, 0, 0, 0x0C, 0, 0xE0},
                         {'b', 0x80, 'c'},
                         kExtA,
                         {' ', 0}});
    Bytes d(s.size() + 1, 0xEE);
    std::uint8_t* t = ZtS6White2Space(d.data(), s.data());
    // Runs of space, LF, 0x81, 0xCC, 0xCF and the tab group each fold to one space; 0x80 between
    // 'b' and 'c' and the extended character are kept.
    EXPECT_EQ(Bytes(d.data(), t + 1), cat({{' ', 'a', ' ', 'b', 0x80, 'c'}, kExtA, {' ', 0}}));

    const Bytes ws = {' ', 0, 0x0A, 0, 'a', 0, 0x20, 1, 0xCC, 0, 0xCF, 0, 'b', 0, 0, 0};
    Bytes wd(ws.size() + 2, 0xEE);
    t = ZtWS6White2Space(wd.data(), ws.data());
    // Unit (0x20, 1) is in set 1 and so is not a space; it is kept and splits the runs.
    EXPECT_EQ(Bytes(wd.data(), t + 2), (Bytes{' ', 0, 'a', 0, 0x20, 1, ' ', 0, 'b', 0, 0, 0}));
}

TEST(S6, SimpleHelpers) {
    const Bytes s = {0xF0, 0x05, 0x01, 0xF0, 0x41, 0};
    Bytes w(16, 0xEE);
    std::uint8_t* t = ztstr2wstr(w.data(), s.data());
    // An extended character becomes its index and set bytes as one unit, and wstr2ztstr restores
    // the 0xF0 frame.
    EXPECT_EQ(Bytes(w.data(), t + 2), (Bytes{0x05, 0x01, 0x41, 0, 0, 0}));
    Bytes back(16, 0xEE);
    wstr2ztstr(back.data(), w.data());
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 6), s);

    const Bytes z = {0xF0, 0x00, 0x00, 0xF0, 0xF2, 0x00, 0xF2, 'a', 0};
    // Traced: 0xF0 element 4 + 0xF2 pair 3 + 'a' 1 = 8.
    EXPECT_EQ(ztstrlen(z.data()), 8);
    Bytes d(16, 0xEE);
    EXPECT_EQ(ztstrcpy(d.data(), z.data()), d.data());
    // only 0xF0 is taken whole: the attribute code's zero byte ends the copy
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 6), (Bytes{0xF0, 0, 0, 0xF0, 0xF2, 0}));
    // Three bytes cannot hold the four-byte extended character, so nothing counts.
    EXPECT_EQ(ztstrlen(z.data(), 3), 0);  // the extended character is cut off
}

}  // namespace
