/*
 * Checks the single-character layer of ZtChar and the translators between native 8-bit bytes, S6
 * byte strings and WS6 two-byte units. The character tests pin the per-set counts, map bytes to
 * ZtChar and back, and cover case change, the user range and splitting or joining accented
 * letters. The string tests go through native_to_6 and s6_to_native, which give the output a set
 * room, check the terminator and report bytes consumed and produced. Those counts let a run of
 * small-room calls be set against one large call. The _Hdl forms return blocks from the ztmm
 * allocator, which are freed with ZtmmFree_.
 */
#include "text/ztchar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/ztmm.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Constexpr so it can fill the static case tables; plain set-0 characters are written as their
// byte value instead, as with 0x41 or 'a'.
constexpr ZtChar C(unsigned set, unsigned index) {
    return ZtMakeChar(set, index);
}

// Pins every one of the ZT_NSETS entries of c60_max, so any edit to a set's size fails here; Isztc
// below treats indices from this count upward as user characters.
TEST(ZtChar, SetCounts) {
    const int expected[ZT_NSETS] = {95,  242, 145, 88, 102, 255, 238, 229,
                                    219, 119, 250, 63, 255, 196, 220};
    for (int s = 0; s < ZT_NSETS; ++s) EXPECT_EQ(c60_max[s], expected[s]) << "set " << s;
}

// Only byte 0x00 fails: it returns 1 and still writes 0xFFFF. Bytes without a character, such as
// 0x7F, 0x85 and 0x9F, succeed with ZtChar 0.
TEST(ZtChar, GetztMapsEveryRange) {
    struct Case {
        std::uint8_t native;
        ZtChar zt;
        int result;
    } cases[] = {
        {0xE9, C(1, 41), 0}, {0x41, 0x41, 0},     {0x20, 0x20, 0},     {0x7E, 0x7E, 0},
        {0x07, C(4, 0), 0},  {0x01, C(5, 7), 0},  {0x1F, C(6, 30), 0}, {0x85, 0, 0},
        {0x7F, 0, 0},        {0x9F, 0, 0},        {0xA0, C(1, 0), 0},  {0xA6, C(0, 124), 0},
        {0xD7, C(6, 39), 0}, {0xFF, C(1, 75), 0}, {0x00, 0xFFFF, 1},
    };
    for (const Case& c : cases) {
        // Preset to a value no case expects, so every call, failing ones included, must be seen to
        // write z.
        ZtChar z = 0x1234;
        EXPECT_EQ(ZtCh6Getzt(c.native, &z), c.result) << std::hex << int(c.native);
        EXPECT_EQ(z, c.zt) << std::hex << int(c.native);
    }
}

// When two bytes share a character, the byte at 0x80 or above is returned: C(4,5) gives 0xB6,
// although 0x14 also maps to it.
TEST(ZtChar, GetnativeSearchesTheUpperHalfFirst) {
    struct Case {
        ZtChar zt;
        std::uint8_t native;
        int result;
    } cases[] = {
        {C(1, 75), 0xFF, 0}, {C(6, 30), 0x1F, 0}, {C(4, 5), 0xB6, 0}, {C(4, 6), 0xA7, 0},
        {C(4, 0), 0x07, 0},  {0x41, 0x41, 0},     {0x00, 0x00, 0},    {C(1, 41), 0xE9, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t b = 0;
        EXPECT_EQ(ZtCh6Getnative(c.zt, &b), c.result) << std::hex << c.zt;
        EXPECT_EQ(b, c.native) << std::hex << c.zt;
    }
    // A failing lookup returns 1 and leaves the output byte as it was, here 0x55.
    std::uint8_t b = 0x55;
    EXPECT_EQ(ZtCh6Getnative(C(3, 10), &b), 1);
    EXPECT_EQ(ZtCh6Getnative(C(1, 74), &b), 1);  // capital y diaeresis: no native byte
    EXPECT_EQ(b, 0x55);
}

// Every byte with a character comes back from its ZtChar, except the bytes
// whose character the table also gives to another byte.
TEST(ZtChar, NativeToZtCharRoundTrip) {
    // Collects each byte whose round trip lands on a different byte.
    std::set<int> shared;
    for (int b = 0; b < 256; ++b) {
        ZtChar z;
        // Only 0x00 may fail the forward mapping, so any other failure shows up as a failed
        // EXPECT.
        if (ZtCh6Getzt(static_cast<std::uint8_t>(b), &z) != 0) {
            EXPECT_EQ(b, 0);
            continue;
        }
        std::uint8_t back = 0;
        ASSERT_EQ(ZtCh6Getnative(z, &back), 0) << b;
        if (back != b) shared.insert(b);
    }
    std::set<int> expected = {0x14, 0x15, 0xA6};  // 4:5 and 4:6 sit at 0xB6, 0xA7; 0xA6 is '|'
    // 0x7F to 0x9F map to 0:0, and 0:0 goes back to 0x00, so none of them returns to itself.
    for (int b = 0x7F; b <= 0x9F; ++b) expected.insert(b);
    EXPECT_EQ(shared, expected);
}

// For the letters covered, a case pair is an even index (upper) and the next odd one (lower) in
// the same set: C(1,41) upper gives C(1,40). Characters with no partner, like C(1,25) or all of
// set 2 and set 16, come back unchanged either way.
TEST(ZtChar, CaseChange) {
    struct Case {
        ZtChar in, upper, lower;
    } cases[] = {
        {'a', 'A', 'a'},
        {'Z', 'Z', 'z'},
        {'[', '[', '['},
        {C(1, 41), C(1, 40), C(1, 41)},
        {C(1, 40), C(1, 40), C(1, 41)},
        {C(1, 25), C(1, 25), C(1, 25)},
        {C(1, 241), C(1, 240), C(1, 241)},
        {C(1, 242), C(1, 242), C(1, 242)},
        {C(2, 0), C(2, 0), C(2, 0)},
        {C(8, 11), C(8, 10), C(8, 11)},
        {C(8, 70), C(8, 70), C(8, 70)},
        {C(10, 199), C(10, 198), C(10, 199)},
        {C(16, 1), C(16, 1), C(16, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZtCh6Upper(c.in), c.upper) << std::hex << c.in;
        EXPECT_EQ(ZtCh6Lower(c.in), c.lower) << std::hex << c.in;
    }
}

// Returns 1 for user characters. The boundaries checked match c60_max: set 1 has 242 entries, so
// index 241 is defined and 242 is user. Set 0 ends at index 126, all of set 20 counts as user, and
// so does every set from 0xE0 up.
TEST(ZtChar, Isztc) {
    struct Case {
        ZtChar c;
        int user;
    } cases[] = {
        {'A', 0},       {C(0, 126), 0},  {C(0, 127), 1},  {C(0, 10), 0},   {C(1, 241), 0},
        {C(1, 242), 1}, {C(5, 254), 0},  {C(5, 255), 1},  {C(14, 219), 0}, {C(14, 220), 1},
        {C(20, 0), 1},  {C(36, 187), 0}, {C(36, 188), 1}, {C(0xDF, 0), 0}, {C(0xE0, 0), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ZtCh6Isztc(c.c), c.user) << std::hex << c.c;
}

// Brkcar splits a composed letter into base and diacritic and returns 1 when it cannot. Cmbcar
// rebuilds it and returns 1 for a pair with no composed form.
TEST(ZtChar, BreakAndCombine) {
    ZtChar base = 0, dia = 0;
    ASSERT_EQ(ZtCh6Brkcar(C(1, 41), &base, &dia), 0);
    EXPECT_EQ(base, 'e');
    EXPECT_EQ(dia, C(1, 6));  // acute
    ZtChar c = 0;
    ASSERT_EQ(ZtCh6Cmbcar(&c, 'e', C(1, 6)), 0);
    EXPECT_EQ(c, C(1, 41));

    // every composed letter of the set comes back from its parts
    int composed = 0;
    // Walks all 256 indices of set 1; every one that splits must join back to the same ZtChar, and
    // more than 40 must split.
    for (int i = 0; i < 256; ++i) {
        if (ZtCh6Brkcar(C(1, i), &base, &dia) != 0) continue;
        ++composed;
        ASSERT_EQ(ZtCh6Cmbcar(&c, base, dia), 0) << i;
        EXPECT_EQ(c, C(1, i));
    }
    EXPECT_GT(composed, 40);

    // The failures cover a ligature, an index below the table, sets without a table (3 and 8), and
    // a set beyond ZT_NSETS.
    EXPECT_EQ(ZtCh6Brkcar(C(1, 36), &base, &dia), 1);  // ae ligature
    EXPECT_EQ(ZtCh6Brkcar(C(1, 10), &base, &dia), 1);  // before the table
    EXPECT_EQ(ZtCh6Brkcar(C(3, 10), &base, &dia), 1);  // no table
    EXPECT_EQ(ZtCh6Brkcar(C(8, 10), &base, &dia), 1);
    EXPECT_EQ(ZtCh6Brkcar(C(200, 1), &base, &dia), 1);
    EXPECT_EQ(ZtCh6Cmbcar(&c, 'q', C(1, 6)), 1);
    EXPECT_EQ(ZtCh6Cmbcar(&c, C(3, 1), C(3, 6)), 1);
}

// -- string translations ---------------------------------------------------

struct Conv {
    // Output bytes cut back to the produced count, so the terminator is not part of it.
    Bytes out;
    // Input bytes the converter marked as read; a caller resumes from here.
    std::uint16_t consumed;
    // Bytes written, terminator not counted.
    std::uint16_t produced;
};

// room is the full output size including the terminator. When room is nonzero the terminator must
// sit at buf[size], which needs size < room; with room 0 nothing is written and nothing is
// checked.
Conv native_to_6(const Bytes& in, std::uint16_t room) {
    Bytes buf(room);
    std::uint16_t len = static_cast<std::uint16_t>(in.size()), size = room;
    ZtxltNativeTo6(reinterpret_cast<const char*>(in.data()), &len, buf.data(), &size);
    if (room) {
        EXPECT_EQ(buf[size], 0);
    }
    buf.resize(size);
    return {buf, len, size};
}

// Same contract as native_to_6, run the other way.
Conv s6_to_native(const Bytes& in, std::uint16_t room) {
    Bytes buf(room);
    std::uint16_t len = static_cast<std::uint16_t>(in.size()), size = room;
    Ztxlt6ToNative(in.data(), &len, reinterpret_cast<char*>(buf.data()), &size);
    if (room) {
        EXPECT_EQ(buf[size], 0);
    }
    buf.resize(size);
    return {buf, len, size};
}

// The twelve S6 bytes a native tab becomes, as tab_in and tab_out show; it opens and closes with
// 0xE0.
const Bytes kTab = {0xE0, 0x11, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0xE0};

// LF becomes 0xCC and FF 0xC8; other controls are dropped yet counted as consumed. 0xE9 becomes a
// four-byte extended element and 0x85 the empty 0:0 element. A zero byte ends input unconsumed. An
// element that cannot fit with its terminator is left unread, so room 5 holds only 'a'.
TEST(Xlt, NativeTo6) {
    Bytes tab_in = {0x61, 0x09, 0x62};
    Bytes tab_out = {0x61};
    tab_out.insert(tab_out.end(), kTab.begin(), kTab.end());
    tab_out.push_back(0x62);
    struct Case {
        Bytes in;
        std::uint16_t room;
        Bytes out;
        std::uint16_t consumed;
    } cases[] = {
        {tab_in, 64, tab_out, 3},
        {{'a', 0x0A, 'b', 0x0C, 0x7F}, 64, {'a', 0xCC, 'b', 0xC8, 0x7F}, 5},
        {{0x01, 'x', 0x1B, 0x0D}, 64, {'x'}, 4},  // other control bytes dropped
        {{0xE9, 0x85}, 64, {0xF0, 41, 1, 0xF0, 0xF0, 0, 0, 0xF0}, 2},
        {{'a', 0, 'b'}, 64, {'a'}, 1},
        {{'a', 0xE9}, 5, {'a'}, 1},   // the extended character needs 4 + 1
        {{'a', 0x09}, 13, {'a'}, 1},  // so does the tab group (12 + 1)
        {{'a', 'b'}, 1, {}, 0},       // only the terminator
    };
    for (const Case& c : cases) {
        Conv r = native_to_6(c.in, c.room);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.consumed, c.consumed);
        EXPECT_EQ(r.produced, c.out.size());
    }
}

// With size 0 even the terminator is skipped: guard keeps 0x5A and both counts come back as 0.
TEST(Xlt, SizeZeroWritesNothing) {
    std::uint8_t guard = 0x5A;
    std::uint16_t len = 2, size = 0;
    ZtxltNativeTo6("ab", &len, &guard, &size);
    EXPECT_EQ(guard, 0x5A);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(size, 0);
}

// Characters with no native byte, 0:0 and C(3,10), become '*'. Single-byte codes turn into space
// or hyphen, some codes into LF or FF, and others, with attribute pairs and fixed-length codes,
// are dropped. A damaged or cut-off element stops the run after 'a', with consumed 1.
TEST(Xlt, S6ToNative) {
    struct Case {
        Bytes in;
        Bytes out;
        std::uint16_t consumed;
    } cases[] = {
        {{0xF0, 0x29, 0x01, 0xF0}, {0xE9}, 4},
        {{0xF0, 0x0A, 0x03, 0xF0}, {'*'}, 4},
        {{0xF0, 0x00, 0x00, 0xF0, 'a'}, {'*', 'a'}, 5},  // 0:0 has no native byte but 0
        {{0x80, 0x81, 0x82, 0x85}, {' ', ' ', '-', '-'}, 4},
        {{0xB9, 0xBB, 0xBC, 0xCB, 0xCC, 0xCE, 0xCF}, Bytes(7, 0x0A), 7},
        {{0x86, 0xB3, 0xB6, 0xB8, 0xBE, 0xBF, 0xC2, 0xC4, 0xC5, 0xC6, 0xC9}, {}, 11},
        {{0xB4, 0xB5, 0xB7, 0xBA, 0xBD, 0xC0, 0xC1, 0xC3, 0xC7, 0xC8, 0xCA, 0xCD},
         Bytes(12, 0x0C),
         12},
        {kTab, {0x09}, 12},
        {{0xD3, 0x06, 0x05, 0x00, 0x00, 'x'}, {'x'}, 6},  // a group holding a zero byte
        {{0xF2, 0x01, 0xF2, 'a', 0xFC, 1, 2, 3, 4, 5}, {'a'}, 10},
        {{'a', 0, 'b'}, {'a'}, 1},
        // damaged or cut-off elements end the conversion
        {{'a', 0xF0, 0x29, 0x01}, {'a'}, 1},
        {{'a', 0xD0, 0x01, 0x20, 0x00}, {'a'}, 1},
        {{'a', 0xD0, 0x01, 0x00, 0x00, 'b'}, {'a'}, 1},
        {{'a', 0xD0, 0x01}, {'a'}, 1},
    };
    for (const Case& c : cases) {
        Conv r = s6_to_native(c.in, 64);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.consumed, c.consumed);
    }
    // Room 1 holds only the terminator; with room 3, 'a' and 'b' fill it and the 0xCC after them
    // stays unconsumed.
    Conv r = s6_to_native({'a', 'b', 'c'}, 1);
    EXPECT_TRUE(r.out.empty());
    r = s6_to_native({'a', 'b', 0xCC, 'c'}, 3);
    EXPECT_EQ(r.out, (Bytes{'a', 'b'}));
    EXPECT_EQ(r.consumed, 2);
}

// Each unit is index byte then set byte, and the zero unit ends input. Ten units come before it,
// so len is 20 and 'B' is never read. A unit with no native byte gives '?' here, where the S6 path
// gave '*'.
TEST(Xlt, W6ToNative) {
    // units (index, set)
    Bytes in = {'A', 0, 128, 0, 129, 0, 132,  0, 130, 0, 200, 0,
                41,  1, 255, 0, 10,  3, 0x1E, 6, 0,   0, 'B', 0};
    Bytes buf(32);
    std::uint16_t len = static_cast<std::uint16_t>(in.size()), size = 32;
    ZtxltW6ToNative(in.data(), &len, reinterpret_cast<char*>(buf.data()), &size);
    buf.resize(size);
    EXPECT_EQ(buf, (Bytes{'A', ' ', ' ', '-', 0xE9, 0xFF, '?', 0x1F}));
    EXPECT_EQ(len, 20);

    // an odd trailing byte is not a unit
    Bytes odd = {'A', 0, 'B'};
    len = 3;
    size = 32;
    ZtxltW6ToNative(odd.data(), &len, reinterpret_cast<char*>(buf.data()), &size);
    // The lone trailing byte is left unconsumed: one unit read, one byte written.
    EXPECT_EQ(len, 2);
    EXPECT_EQ(size, 1);
}

// A null source still returns ZTIO_ERR_NOMEM and clears the handle, so the caller never keeps the
// old pointer.
TEST(Xlt, HdlFormsConvertTheWholeString) {
    char* h = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(Ztxlt6ToNative_Hdl(&h, nullptr), ZTIO_ERR_NOMEM);
    EXPECT_EQ(h, nullptr);
    h = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(ZtxltW6ToNative_Hdl(&h, nullptr), ZTIO_ERR_NOMEM);
    EXPECT_EQ(h, nullptr);

    // tabs and returns take no display column but one native byte each
    Bytes s6;
    for (int i = 0; i < 5; ++i) s6.insert(s6.end(), kTab.begin(), kTab.end());
    s6.insert(s6.end(), {0xCC, 'o', 'k', 0xF0, 0x29, 0x01, 0xF0, 0x00});
    ASSERT_EQ(Ztxlt6ToNative_Hdl(&h, s6.data()), ZT_OK);
    EXPECT_EQ(std::string(h), "\t\t\t\t\t\nok\xE9");
    ZtmmFree_(h);

    const std::uint8_t ws[] = {'o', 0, 'k', 0, 41, 1, 0, 0};
    ASSERT_EQ(ZtxltW6ToNative_Hdl(&h, ws), ZT_OK);
    EXPECT_EQ(std::string(h), "ok\xE9");
    // The block is sized to the three converted bytes plus two more.
    EXPECT_EQ(ZtmmSize_(h), 3u + 2u);
    ZtmmFree_(h);
}

// Once the output is full, only what was converted counts as consumed:
// dropped control bytes behind a full buffer are left for the next call.
TEST(Xlt, ConsumedStopsWhereTheOutputIsFull) {
    Bytes all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    Conv r = native_to_6(all, 15);  // 0x01-0x08 dropped, tab group, 0x0A, 0x0B, 0x0C
    // Traced: 0x01-0x08 drop (8 read), tab writes 12, 0x0A writes 1, 0x0B drops, 0x0C writes 1: 12
    // read, 14 written, and 14 + 1 fills room 15, so 0x0D stays unread.
    EXPECT_EQ(r.consumed, 12);
    EXPECT_EQ(r.produced, 14);
    // Room 1 takes only the terminator, so even the droppable 0x01 is not consumed.
    EXPECT_EQ(native_to_6(all, 1).consumed, 0);
    // 0xB6 turns into a byte but has no space left, so neither it nor the 0xB8 behind it is
    // consumed.
    Conv s = s6_to_native({'a', 'b', 0xB6, 0xB8, 'c'}, 3);
    EXPECT_EQ(s.out, (Bytes{'a', 'b'}));
    EXPECT_EQ(s.consumed, 2);
    EXPECT_EQ(s6_to_native({0xB6, 'a'}, 1).consumed, 0);

    // Converting in pieces gives what one call gives.
    using Fn = Conv (*)(const Bytes&, std::uint16_t);
    // One large call gives the S6 input, so both directions are chunked over the same content.
    const Bytes s6_all = native_to_6(all, 2048).out;
    for (auto [fn, in] : {std::pair<Fn, Bytes>{native_to_6, all}, {s6_to_native, s6_all}}) {
        for (std::uint16_t room : {15, 16, 40}) {
            Bytes joined, rest = in;
            while (!rest.empty()) {
                Conv piece = fn(rest, room);
                // Each call must take at least one byte, otherwise this loop would never end.
                ASSERT_GT(piece.consumed, 0) << room;
                joined.insert(joined.end(), piece.out.begin(), piece.out.end());
                // Drops exactly what the call consumed, so the next call starts at the first
                // unread byte.
                rest.erase(rest.begin(), rest.begin() + piece.consumed);
            }
            EXPECT_EQ(joined, fn(in, 2048).out) << room;
        }
    }
}

// native -> S6 -> native over every byte
TEST(Xlt, NativeS6RoundTripOverAllBytes) {
    // The brackets make a dropped byte show as an empty gap instead of an empty string.
    for (int b = 1; b < 256; ++b) {
        const Bytes in = {'<', static_cast<std::uint8_t>(b), '>'};
        Conv s6 = native_to_6(in, 32);
        Conv back = s6_to_native(s6.out, 32);
        Bytes expected;
        if (b == 0xA6) {
            expected = {'<', '|', '>'};  // the broken bar is set 0's '|'
        } else if (b >= 0x80 && b < 0xA0) {
            expected = {'<', '*', '>'};  // no character: the substitute
        } else {
            expected = {'<', '>'};  // other control bytes are dropped
        }
        // Printable bytes up to 0x7F, tab, LF, FF and every byte from 0xA0 except 0xA6 come back
        // as they went in, overriding the branch above.
        if ((b >= 0x20 && b <= 0x7F) || b == 0x09 || b == 0x0A || b == 0x0C ||
            (b >= 0xA0 && b != 0xA6)) {
            expected = in;
        }
        EXPECT_EQ(back.out, expected) << std::hex << b;
    }
}

}  // namespace
