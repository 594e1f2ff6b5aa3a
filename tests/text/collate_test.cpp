#include "text/collate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr ZtChar C(unsigned set, unsigned index) {
    return ZtMakeChar(set, index);
}
int sign(int v) {
    return (v > 0) - (v < 0);
}

class Collate : public ::testing::Test {
  protected:
    void SetUp() override { ZtCollReset(); }
    void TearDown() override { ZtCollReset(); }
};

TEST_F(Collate, Set0WeightsAsTheTableGivesThem) {
    struct Case {
        ZtChar c;
        int w;
    } cases[] = {
        {' ', 32},  {'.', 33},  {',', 34},  {':', 35},  {';', 36},   {'!', 37},   {'?', 39},
        {'"', 40},  {'\'', 41}, {'`', 42},  {'(', 43},  {')', 44},   {'{', 47},   {'}', 48},
        {'$', 49},  {'+', 55},  {'-', 56},  {'*', 57},  {'/', 58},   {'^', 59},   {'<', 60},
        {'=', 62},  {'>', 64},  {'%', 65},  {'#', 66},  {'&', 67},   {'@', 68},   {'\\', 69},
        {'_', 70},  {'|', 71},  {'~', 72},  {'0', 97},  {'9', 106},  {'A', 109},  {'a', 109},
        {'M', 145}, {'z', 184}, {'[', 192}, {']', 193}, {0x1F, 255}, {0x7F, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(xch2col(c.c), c.w) << char(c.c);
}

TEST_F(Collate, OtherSetsWeights) {
    struct Case {
        ZtChar c;
        int w;
    } cases[] = {
        {C(1, 41), 121}, {C(1, 40), 121}, {C(1, 36), 110},  {C(1, 37), 110}, {C(1, 56), 149},
        {C(1, 57), 149}, {C(1, 88), 185}, {C(1, 89), 185},  {C(1, 23), 163}, {C(1, 38), 115},
        {C(1, 75), 181}, {C(1, 22), 255}, {C(1, 242), 255}, {C(4, 11), 51},  {C(4, 19), 50},
        {C(4, 15), 255}, {C(4, 20), 255}, {C(8, 0), 73},    {C(8, 1), 73},   {C(8, 2), 73},
        {C(8, 4), 74},   {C(10, 0), 193}, {C(10, 3), 194},  {C(3, 10), 255},
    };
    for (const Case& c : cases) EXPECT_EQ(xch2col(c.c), c.w) << std::hex << c.c;
    std::uint8_t* w = nullptr;
    EXPECT_EQ(fndcolv(C(3, 1), &w), 1);
    EXPECT_EQ(fndcolv('A', &w), 0);
    EXPECT_EQ(*w, 109);
}

TEST_F(Collate, Case) {
    EXPECT_EQ(wtolower(C(8, 10)), C(8, 11));
    EXPECT_EQ(wtoupper(C(8, 11)), C(8, 10));
    EXPECT_EQ(wtolower(C(3, 10)), C(3, 10));
    EXPECT_EQ(wtolower('Q'), 'q');
    EXPECT_EQ(wtoupper(C(16, 1)), C(16, 1));
    EXPECT_EQ(wisupper('Q'), 1);
    EXPECT_EQ(wisupper('q'), 0);
    EXPECT_EQ(wisupper(C(1, 40)), 1);
    EXPECT_EQ(wisupper(C(1, 41)), 0);
    EXPECT_EQ(wisupper(C(1, 24)), 0);
    EXPECT_EQ(wisupper(C(16, 0)), 0);
}

TEST_F(Collate, CharacterCompare) {
    struct Case {
        ZtChar a, b;
        int flag, sign;
    } cases[] = {
        {'a', 'A', 1, -1},        {'A', 'a', 1, 1},
        {'a', 'A', 0, 0},         {'A', 'a', 0, 0},
        {'e', C(1, 41), 1, 0},  // accented small e weighs as e
        {'E', C(1, 41), 1, 1},    {'.', '0', 1, -1},
        {'0', 'A', 1, -1},        {'z', '[', 1, -1},
        {'z', ']', 1, -1},        {C(3, 1), C(3, 2), 1, -1},  // no weights: by value
        {C(3, 2), C(3, 1), 1, 1}, {C(1, 37), 'b', 1, -1},
        {C(1, 36), 'a', 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(xchcmp(c.a, c.b, c.flag)), c.sign) << std::hex << c.a << " " << c.b;
}

TEST_F(Collate, StringCompare) {
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"port 10", "port 9", -1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"abc", "abc", 0},
        {"abc", "ABC", -1},
        {"Zebra", "apple", 1},
        {"a.b", "a0b", -1},
        {"[x", "zz", 1},
        {"", "", 0},
        {"\xF0\x29\x01\xF0t", "\xF0\x28\x01\xF0t", -1},  // e acute before E acute
        {"\xF0\x29\x01\xF0z", "ez", 0},                  // equal weight and case: the end decides
        {"\xF0\x38\x01\xF0", "o", -1},                   // N tilde sorts between N and O
        {"\xF0\x38\x01\xF0", "n", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(ztstrcmpcol(c.a.c_str(), c.b.c_str())), c.sign) << c.a << " | " << c.b;
    EXPECT_EQ(ztstrcmpcol("ab", "abc"), -'c');
    // control bytes count as the character 0
    EXPECT_EQ(ztstrcmpcol("a\x01", "a\x02"), 0);
}

TEST_F(Collate, SortLanguageRewritesWeights) {
    EXPECT_EQ(setsseq("US"), 2);  // already the language
    const ZtChar ae = C(1, 36), aring = C(1, 34);
    EXPECT_LT(xchcmp(ae, 'z', 1), 0);
    EXPECT_EQ(setsseq("dk"), 3);
    EXPECT_EQ(xch2col(ae), 186);
    EXPECT_EQ(xch2col(aring), 188);
    EXPECT_GT(xchcmp(ae, 'z', 1), 0);
    EXPECT_EQ(setsseq("dk"), 3);
    EXPECT_EQ(setsseq("SV"), 6);
    EXPECT_EQ(xch2col(aring), 186);
    EXPECT_EQ(setsseq("MA"), 12);
    EXPECT_EQ(setsseq("xx"), 2);  // unknown: the default column
    EXPECT_EQ(xch2col(ae), 110);
    EXPECT_EQ(xch2col(aring), 109);
    EXPECT_EQ(std::string(ZtCollCurrent().langsrt), "xx");
}

// The weight tables keep the rules of the sets: an accented letter of the
// multinational set weighs as its base letter, a capital and its small
// letter share a weight, and the Greek letters stay below the digits.
TEST_F(Collate, WeightsFollowCompositionAndCase) {
    for (int i = 0; i < 256; ++i) {
        ZtChar base = 0, dia = 0;
        if (ZtCh6Brkcar(C(1, i), &base, &dia) != 0 || base >= 256) continue;
        if (i == 56 || i == 57) continue;  // n tilde sits between N and O
        EXPECT_EQ(xch2col(C(1, i)), xch2col(base)) << "1:" << i;
    }
    const struct { unsigned set, first, last; } ranges[] = {{1, 26, 241}, {8, 0, 69}, {10, 0, 199}};
    for (const auto& r : ranges) {
        for (unsigned i = r.first; i < r.last; i += 2)
            EXPECT_EQ(xch2col(C(r.set, i)), xch2col(C(r.set, i + 1))) << r.set << ":" << i;
    }
    for (unsigned i = 0; i < 70; ++i) {
        EXPECT_GE(xch2col(C(8, i)), 73) << i;
        EXPECT_LT(xch2col(C(8, i)), xch2col('0')) << i;
    }
    EXPECT_EQ(xch2col(C(8, 25)), 84);  // mu, the native micro sign
}

// Every language of the list selects its column; column 0 of the language
// rows is the default weight, so going back to a language without rows of
// its own restores every table.
TEST_F(Collate, DefaultColumnRestoresTheTables) {
    const ZtCollState fresh;
    const struct {
        const char* lang;
        int column;
    } langs[] = {{"DK", 1}, {"IS", 2}, {"NO", 3}, {"SU", 4}, {"SV", 4}, {"YK", 5},
                 {"TR", 6}, {"CZ", 7}, {"SL", 7}, {"HR", 8}, {"PL", 9}, {"MA", 10}};
    for (const auto& [lang, column] : langs) {
        EXPECT_EQ(setsseq(lang), column + 2) << lang;
        EXPECT_EQ(setsseq("US"), 2);
        const ZtCollState& now = ZtCollCurrent();
        EXPECT_EQ(0, std::memcmp(now.w_ascii, fresh.w_ascii, sizeof fresh.w_ascii)) << lang;
        EXPECT_EQ(0, std::memcmp(now.w_ml1, fresh.w_ml1, sizeof fresh.w_ml1)) << lang;
        EXPECT_EQ(0, std::memcmp(now.w_cyr, fresh.w_cyr, sizeof fresh.w_cyr)) << lang;
    }
    setsseq("sv");  // lower case finds the language too
    EXPECT_EQ(xch2col('W'), xch2col('V'));
    EXPECT_EQ(std::string(ZtCollCurrent().langsrt), "sv");
}

TEST_F(Collate, SixXWeights) {
    EXPECT_EQ(ZtCh6Getcoll('A'), 109);
    EXPECT_EQ(ZtCh6Getcoll(C(3, 1)), 255);
    EXPECT_EQ(ZtCh6Cmpcoll('A', 'B'), 8);
    EXPECT_EQ(ZtCh6Cmpcoll('B', 'A'), 2);
    EXPECT_EQ(ZtCh6Cmpcoll('a', 'A'), 4);
    EXPECT_EQ(ZtCh6Cmpcoll(C(3, 1), C(3, 2)), 8);
    EXPECT_EQ(ZtCh6Cmpcoll(C(3, 2), C(3, 1)), 2);
    EXPECT_EQ(ZtCh6Cmpcoll(C(3, 2), C(3, 2)), 4);
    setsseq("DK");  // the 6.x table is not rewritten
    EXPECT_EQ(ZtCh6Getcoll(C(1, 36)), 110);
}

TEST_F(Collate, SortsLatin1Names) {
    std::vector<std::string> names = {"Zeta", "\xF0\x24\x01\xF0rger", "apple", "10 x",
                                      "9 x",  "\xF0\x1A\x01\xF0nde",  "Bob",   "bob"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ztstrcmpcol(a.c_str(), b.c_str()) < 0;
    });
    // a capital loses to its small letter at the first tie of weights
    const std::vector<std::string> expected = {
        "10 x", "9 x", "apple", "\xF0\x1A\x01\xF0nde", "\xF0\x24\x01\xF0rger",
        "bob",  "Bob", "Zeta"};
    EXPECT_EQ(names, expected);
}

}  // namespace
