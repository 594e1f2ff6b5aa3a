#include "text/xlt5.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr ZtChar C(unsigned set, unsigned index) {
    return ZtMakeChar(set, index);
}

struct Conv {
    Bytes out;
    std::uint16_t consumed;
};

using XltFn = ZtioResult (*)(const std::uint8_t*, std::uint16_t*, std::uint8_t*, std::uint16_t*);

// Runs a conversion into a buffer of `room` bytes with a guard byte behind
// it, and checks the terminator and the guard.
Conv convert(XltFn fn, const Bytes& in, std::uint16_t room = 64) {
    Bytes buf(room + 1u, 0xEE);
    std::uint16_t len = static_cast<std::uint16_t>(in.size()), size = room;
    EXPECT_EQ(fn(in.data(), &len, buf.data(), &size), ZT_OK);
    EXPECT_LT(size, room);
    EXPECT_EQ(buf[size], 0);
    EXPECT_EQ(buf[room], 0xEE);
    buf.resize(size);
    return {buf, len};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes r;
    for (const Bytes& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

const Bytes kS6Tab = {0xE0, 0x11, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x07, 0x08, 0x0C, 0x00, 0xE0};
const Bytes kS5Tab = {0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x08, 0xC1};

TEST(Xlt5, S5To6) {
    struct Case {
        Bytes in, out;
        std::uint16_t consumed;
    } cases[] = {
        {{'P', 'r', ' ', '1', 0x7F}, {'P', 'r', ' ', '1', 0x7F}, 5},
        {{0xC0, 0x18, 0x01, 0xC0}, {0xF0, 0xEF, 0x01, 0xF0}, 4},  // 1:24 is 1:239
        {{0xC0, 0x29, 0x01, 0xC0}, {0xF0, 0x29, 0x01, 0xF0}, 4},
        {{0xC0, 0x08, 0x02, 0xC0}, {0xF0, 0x18, 0x01, 0xF0}, 4},  // 2:8 is 1:24
        // every one-byte code and control byte that carries text
        {{0x0A, 0x0B, 0x0C, 0x0D, 0x8C, 0x90, 0x91, 0x99, 0xA0, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE},
         {0xCC, 0xCD, 0xC7, 0xCF, 0xCA, 0xB9, 0xB4, 0x87, 0x81, 0x84, 0x85, 0x85, 0x82, 0x83, 0x83},
         15},
        {{0x01, 0x09, 0x1F, 0x80, 0x8B, 0xBF, 'x'}, {'x'}, 7},  // the rest is dropped
        {{0x9E, 0x9F},
         {0xD3, 0x06, 0x09, 0, 0, 0, 0x09, 0, 0xD3, 0xD3, 0x06, 0x09, 0, 0, 1, 0x09, 0, 0xD3},
         2},
        {kS5Tab, kS6Tab, 9},
        {{0xC1, 64, 0, 0, 0, 0, 7, 8, 0xC1, 'a'}, {'a'}, 10},  // byte 1 of 64 and up: nothing
        {{0xC3, 0x05, 0xC3, 'b', 0xC4, 0x05, 0xC4}, {0xF2, 0x05, 0xF2, 'b', 0xF3, 0x05, 0xF3}, 7},
        {{0xC2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'c'}, {'c'}, 12},    // 11-byte code skipped
        {{0xCF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'd'}, {'d'}, 13},  // 12-byte code skipped
        // a variable-length code alone: nothing, but wholly consumed
        {{0xD5, 0x00, 0x03, 0x00, 0, 0, 0}, {}, 7},
        {{0xFF, 0x00, 0x00, 0x00}, {}, 4},
        {{'a', 0, 'b'}, {'a'}, 1},
        // cut off by the input length: the conversion ends before the element
        {{'a', 0xC0, 0x29, 0x01}, {'a'}, 1},
        {{'a', 0xD0, 0x00, 0x10, 0x00, 0, 0}, {'a'}, 1},
        {{'a', 0xD0, 0x00}, {'a'}, 1},
    };
    for (const Case& c : cases) {
        Conv r = convert(Ztxlt5To6, c.in);
        EXPECT_EQ(r.out, c.out) << int(c.in[0]);
        EXPECT_EQ(r.consumed, c.consumed) << int(c.in[0]);
    }
}

TEST(Xlt5, S6To5) {
    struct Case {
        Bytes in, out;
        std::uint16_t consumed;
    } cases[] = {
        {{'P', 'r', ' ', '1'}, {'P', 'r', ' ', '1'}, 4},
        {{0xF0, 0x18, 0x01, 0xF0}, {0xC0, 0x08, 0x02, 0xC0}, 4},  // 1:24 is 5.x 2:8
        {{0xF0, 0xEF, 0x01, 0xF0}, {0xC0, 0x18, 0x01, 0xC0}, 4},  // 1:239 is 5.x 1:24
        {{0xF0, 0x29, 0x01, 0xF0}, {0xC0, 0x29, 0x01, 0xC0}, 4},
        {{0xF0, 0x41, 0x00, 0xF0}, {0x41}, 4},      // below 128: one byte
        {{0xF0, 0x00, 0x00, 0xF0, 'a'}, {'a'}, 5},  // 0:0 would end the string
        {{0x80, 0x81, 0x84, 0x85, 0x87, 0xB4, 0xB9, 0xC8, 0xCA, 0xCC, 0xCD, 0xCF},
         {0x20, 0x20, 0x2D, 0x2D, 0x99, 0x91, 0x90, 0x0C, 0x8C, 0x0A, 0x0B, 0x0D},
         12},
        {{0x82, 0x83, 0x86, 0xB3, 0xC7, 0xC9, 0xCB, 0xCE, 'x'}, {'x'}, 9},  // no S5 twin
        {kS6Tab, kS5Tab, 12},
        {{0xE0, 0x00, 0x08, 0x00, 0, 0, 0, 0x07, 'y'},
         {0xC1, 0, 0, 0, 0, 0, 0x07, 0, 0xC1, 'y'},
         9},  // a short tab group: what it holds of the stop
        {{0xD3, 0x06, 0x09, 0, 0, 1, 0x09, 0, 0xD3, 'z'}, {'z'}, 10},
        {{0xF2, 0x05, 0xF2, 'b', 0xF3, 0x05, 0xF3}, {0xC3, 0x05, 0xC3, 'b', 0xC4, 0x05, 0xC4}, 7},
        {{0xF1, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4, 5, 'c'}, {'c'}, 12},
        {{'a', 0, 'b'}, {'a'}, 1},
        {{'a', 0xF0, 0x29, 0x01}, {'a'}, 1},
        {{'a', 0xD0, 0x01, 0x00, 0x00, 'b'}, {'a'}, 1},  // length 0: damaged
        {{'a', 0xE0, 0x0C, 0x00}, {'a'}, 1},
    };
    for (const Case& c : cases) {
        Conv r = convert(Ztxlt6To5, c.in);
        EXPECT_EQ(r.out, c.out) << int(c.in[0]);
        EXPECT_EQ(r.consumed, c.consumed) << int(c.in[0]);
    }
}

TEST(Xlt5, RoundTrips) {
    Bytes ascii;
    for (int b = 0x20; b < 0x80; ++b) ascii.push_back(static_cast<std::uint8_t>(b));
    Conv s6 = convert(Ztxlt5To6, ascii, 200);
    EXPECT_EQ(s6.out, ascii);
    EXPECT_EQ(convert(Ztxlt6To5, s6.out, 200).out, ascii);

    // returns, tabs, attributes and the codes with a twin survive both ways
    // (hyphens and hard spaces come back as plain '-' and ' ')
    const Bytes s5 = cat({{'a', 0x0A, 'b', 0x0D, 0x0B, 0x8C, 0x90, 0x91, 0x99},
                          kS5Tab,
                          {0xC3, 2, 0xC3, 'c', 0xC4, 2, 0xC4, 0xC0, 0x18, 0x01, 0xC0}});
    s6 = convert(Ztxlt5To6, s5, 200);
    EXPECT_EQ(convert(Ztxlt6To5, s6.out, 200).out, s5);

    // S5 0x0C is a page break with no way back; S6 0xC8 is S5 0x0C
    EXPECT_EQ(convert(Ztxlt5To6, {0x0C}).out, (Bytes{0xC7}));
    EXPECT_EQ(convert(Ztxlt6To5, {0xC7}).out, Bytes{});
    EXPECT_EQ(convert(Ztxlt6To5, {0xC8}).out, (Bytes{0x0C}));
}

TEST(Xlt5, RoomForTheTerminatorIsKept) {
    struct Case {
        XltFn fn;
        Bytes in;
        std::uint16_t room;
        Bytes out;
        std::uint16_t consumed;
    } cases[] = {
        {Ztxlt5To6, {0xC0, 0x29, 0x01, 0xC0}, 4, {}, 0},  // 4 + terminator
        {Ztxlt5To6, {0xC0, 0x29, 0x01, 0xC0}, 5, {0xF0, 0x29, 0x01, 0xF0}, 4},
        {Ztxlt5To6, {'a', 'b', 0x9E}, 10, {'a', 'b'}, 2},  // the 9-byte group
        {Ztxlt5To6, kS5Tab, 12, {}, 0},
        {Ztxlt6To5, {'a', 0xF0, 0x29, 0x01, 0xF0}, 5, {'a'}, 1},
        {Ztxlt6To5, kS6Tab, 9, {}, 0},
        {Ztxlt6To5, {'a', 'b'}, 1, {}, 0},
    };
    for (const Case& c : cases) {
        Conv r = convert(c.fn, c.in, c.room);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.consumed, c.consumed);
    }
    std::uint8_t guard = 0x5A;
    std::uint16_t len = 1, size = 0;
    EXPECT_EQ(Ztxlt5To6(Bytes{'a'}.data(), &len, &guard, &size), ZT_OK);
    EXPECT_EQ(guard, 0x5A);
    EXPECT_EQ(size, 0);
    len = 1;
    size = 8;
    EXPECT_EQ(Ztxlt6To5(nullptr, &len, &guard, &size), ZT_OK);
    EXPECT_EQ(guard, 0);
    EXPECT_EQ(len, 0);
}

TEST(Xlt5, CharacterMaps) {
    struct Case {
        std::uint8_t index, set;
        int count;
        ZtChar first, second;
    } to6[] = {
        {24, 1, 1, C(1, 239), 0},
        {23, 1, 1, C(1, 23), 0},
        {239, 1, 1, C(1, 239), 0},
        {8, 2, 1, C(1, 24), 0},
        {9, 2, 1, C(2, 9), 0},
        {0x41, 0, 1, 0x41, 0},
        {51, 8, 1, C(8, 51), 0},
        {65, 10, 1, C(10, 65), 0},
        {116, 10, 1, C(10, 168), 0},
        {147, 10, 1, C(10, 199), 0},
        {20, 14, 1, C(14, 20), 0},
        {1, 0xE0, 1, C(0xE0, 1), 0},
        // set 11: a voiced letter is the letter and a sound mark
        {21, 11, 1, C(11, 21), 0},
        {64, 11, 2, C(11, 21), C(11, 61)},
        {85, 11, 2, C(11, 41), C(11, 62)},
        {4, 11, 1, C(11, 4), 0},
        {90, 11, 1, C(11, 90), 0},
    };
    for (const Case& c : to6) {
        ZtChar a = 0xAAAA, b = 0xBBBB;
        EXPECT_EQ(Ztmap5To6(c.index, c.set, &a, &b), c.count) << int(c.set) << ":" << int(c.index);
        EXPECT_EQ(a, c.first) << int(c.set) << ":" << int(c.index);
        if (c.count == 2) {
            EXPECT_EQ(b, c.second);
        }
    }

    struct Back {
        ZtChar c;
        std::uint16_t c5;
    } to5[] = {
        {0x41, 0x41},           {C(1, 24), C(2, 8)},  {C(1, 233), C(1, 233)},
        {C(1, 239), C(1, 24)},  {C(2, 8), 0x20},      {C(2, 60), C(2, 60)},
        {C(10, 65), C(10, 65)}, {C(10, 120), 0x20},   {C(10, 168), C(10, 116)},
        {C(11, 4), C(6, 31)},   {C(14, 3), C(14, 3)}, {C(0xE0, 3), C(0xE0, 3)},
    };
    for (const Back& b : to5) EXPECT_EQ(Ztmap6To5(b.c), b.c5) << std::hex << b.c;

    // the Latin-1 letters of set 1 come back from the 5.x sets unchanged
    for (int i = 0; i < 234; ++i) {
        if (i == 24) continue;
        ZtChar a = 0, b = 0;
        ASSERT_EQ(Ztmap5To6(static_cast<std::uint8_t>(Ztmap6To5(C(1, i))), 1, &a, &b), 1);
        EXPECT_EQ(a, C(1, i)) << i;
    }
}

}  // namespace
