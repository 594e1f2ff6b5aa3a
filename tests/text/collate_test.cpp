#include "text/collate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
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
        EXPECT_EQ(0, std::memcmp(ZtCollCurrent().rows, fresh.rows, sizeof fresh.rows)) << lang;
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

// ---------------------------------------------------------------------------
// The lookups against a plain restatement of them that walks the set list
// for every character, over every character and over random strings, in
// every sort language.

namespace slow {

const ZtColWeights* table_of(ZtChar c) {
    for (const ZtColEntry* e = ZtCollCurrent().coltbl; e->set != 0xFF; ++e)
        if (e->set == ZtCharSet(c)) return e->table;
    return nullptr;
}

std::uint8_t* weight_of(ZtChar c) {
    const ZtColWeights* t = table_of(c);
    const unsigned i = ZtCharIndex(c);
    if (!t || i < t->first || i >= unsigned{t->first} + t->count) return nullptr;
    return &t->weights[i - t->first];
}

int weight(ZtChar c) {
    const std::uint8_t* w = weight_of(c);
    return w ? *w : 255;
}

ZtChar lower(ZtChar c) {
    return c >= 4096 ? c : ZtCh6Lower(c);
}

int xchcmp(ZtChar a, ZtChar b, int case_flag) {
    const ZtChar la = lower(a), lb = lower(b);
    if (la != lb) {
        const int wa = weight(la), wb = weight(lb);
        if (wa != wb) return wa - wb;
        if (wa == 255) return la - lb;
    }
    return ((case_flag && a != la) ? 1 : 0) - ((case_flag && b != lb) ? 1 : 0);
}

// One character at a time; an extended character cut off by the end of what
// may be read ends its string.
int strcmpcol(const std::uint8_t* a, const std::uint8_t* b, std::size_t na, std::size_t nb) {
    auto take = [](const std::uint8_t* s, std::size_t& p, std::size_t n, ZtChar& c) {
        if (s[p] == 0xF0) {
            if (n - p < 4) return false;
            c = ZtMakeChar(s[p + 2], s[p + 1]);
            p += 4;
        } else {
            c = s[p] >= 0x20 ? s[p] : 0;
            p += 1;
        }
        return true;
    };
    std::size_t pa = 0, pb = 0;
    while (pa < na && pb < nb && a[pa] != 0 && b[pb] != 0) {
        const std::size_t sa = pa, sb = pb;
        ZtChar ca = 0, cb = 0;
        if (!take(a, pa, na, ca) || !take(b, pb, nb, cb)) {
            pa = sa;
            pb = sb;
            break;
        }
        const int r = xchcmp(ca, cb, 1);
        if (r != 0) return r;
    }
    auto rest = [](const std::uint8_t* s, std::size_t p, std::size_t n) {
        return (p < n && !(s[p] == 0xF0 && n - p < 4)) ? int{s[p]} : 0;
    };
    return rest(a, pa, na) - rest(b, pb, nb);
}

}  // namespace slow

// A small deterministic generator (the same numbers on every machine).
struct Rng {
    std::uint64_t s;
    std::uint32_t next() {
        s += 0x9E3779B97F4A7C15u;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return static_cast<std::uint32_t>(z ^ (z >> 31));
    }
    unsigned below(unsigned n) { return next() % n; }
};

const char* const kSortLanguages[] = {"US", "DK", "IS", "NO", "SU", "SV", "YK",
                                      "TR", "CZ", "SL", "HR", "PL", "MA", "xx"};

// A character biased towards the weighted sets and their case ranges.
ZtChar random_char(Rng& r) {
    static const std::uint8_t sets[] = {0, 1, 1, 1, 4, 8, 10, 2, 3, 15, 16, 0xE0, 0xFF};
    const unsigned k = r.below(16);
    if (k < 13) return ZtMakeChar(sets[k], r.below(256));
    return static_cast<ZtChar>(r.next());
}

// One element of an S6 string: mostly letters, then every other kind of
// byte; extended characters of any set and index (zero bytes included),
// their closing byte now and then another one.
void add_element(Rng& r, std::vector<std::uint8_t>& s) {
    const unsigned k = r.below(20);
    if (k < 8) {
        s.push_back(static_cast<std::uint8_t>((r.below(2) ? 'a' : 'A') + r.below(26)));
    } else if (k < 11) {
        s.push_back(static_cast<std::uint8_t>(0x20 + r.below(95)));
    } else if (k < 12) {
        s.push_back(static_cast<std::uint8_t>(1 + r.below(0x1F)));
    } else if (k < 14) {
        std::uint8_t x = static_cast<std::uint8_t>(0x7F + r.below(0x81));
        s.push_back(x == 0xF0 ? 0x7F : x);
    } else {
        const ZtChar c = random_char(r);
        s.push_back(0xF0);
        s.push_back(ZtCharIndex(c));
        s.push_back(ZtCharSet(c));
        s.push_back(r.below(8) ? 0xF0 : static_cast<std::uint8_t>(r.next()));
    }
}

// A string and a second one close to it: a copy with one element changed,
// added or removed, its case or accent changed, or cut short; now and then
// an unrelated string.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> random_pair(Rng& r) {
    std::vector<std::uint8_t> a, b;
    const unsigned n = r.below(12);
    std::vector<std::size_t> starts;
    for (unsigned i = 0; i < n; ++i) {
        starts.push_back(a.size());
        add_element(r, a);
    }
    if (r.below(8) == 0) {
        for (unsigned i = r.below(12); i > 0; --i) add_element(r, b);
    } else {
        b = a;
        const std::size_t at = starts.empty() ? 0 : starts[r.below(starts.size())];
        switch (r.below(5)) {
            case 0:  // another element in place of one
                if (at < b.size())
                    b.erase(b.begin() + at, b.begin() + at + (b[at] == 0xF0 ? 4 : 1));
                [[fallthrough]];
            case 1: {  // one more element
                std::vector<std::uint8_t> e;
                add_element(r, e);
                b.insert(b.begin() + at, e.begin(), e.end());
                break;
            }
            case 2:  // the other case, or the other letter of a case pair
                if (at < b.size() && b[at] == 0xF0) b[at + 1] ^= 1;
                if (at < b.size() && std::isalpha(b[at])) b[at] ^= 0x20;
                break;
            case 3:  // cut short
                b.resize(at);
                break;
            default:  // the same
                break;
        }
    }
    a.push_back(0);
    b.push_back(0);
    return {a, b};
}

TEST_F(Collate, WeightsAnswerAsTheSetListInEveryLanguage) {
    Rng r{1};
    for (const char* lang : kSortLanguages) {
        setsseq(lang);
        for (unsigned c = 0; c < 0x10000; ++c) {
            std::uint8_t* w = nullptr;
            const int found = fndcolv(static_cast<ZtChar>(c), &w);
            std::uint8_t* want = slow::weight_of(static_cast<ZtChar>(c));
            ASSERT_EQ(found, want ? 0 : 1) << lang << " " << std::hex << c;
            if (want) {
                ASSERT_EQ(w, want) << lang << " " << std::hex << c;
            }
            ASSERT_EQ(xch2col(static_cast<ZtChar>(c)), slow::weight(static_cast<ZtChar>(c)))
                << lang << " " << std::hex << c;
            ASSERT_EQ(wtolower(static_cast<ZtChar>(c)), slow::lower(static_cast<ZtChar>(c)))
                << std::hex << c;
        }
        for (int i = 0; i < 100000; ++i) {
            const ZtChar a = random_char(r);
            const ZtChar b = r.below(4) ? random_char(r) : static_cast<ZtChar>(a ^ 1);
            const int flag = static_cast<int>(r.below(2));
            ASSERT_EQ(xchcmp(a, b, flag), slow::xchcmp(a, b, flag))
                << lang << " " << std::hex << a << " " << b << " " << flag;
        }
    }
}

// The weights of every language as the set-list lookup gave them when these
// figures were taken: a digest of fndcolv's answer and the weight of all
// 65536 characters.
TEST_F(Collate, WeightsOfEveryLanguageAreUnchanged) {
    const struct {
        const char* lang;
        std::uint32_t digest;
    } recorded[] = {
        {"US", 0xF2C9EADEu}, {"DK", 0xE668B21Eu}, {"IS", 0xA3770066u}, {"NO", 0xE668B21Eu},
        {"SU", 0x3AB353EEu}, {"SV", 0x3AB353EEu}, {"YK", 0xF2C9EADEu}, {"TR", 0xC8B05C06u},
        {"CZ", 0x0D6C0DAEu}, {"SL", 0x0D6C0DAEu}, {"HR", 0xF2C9EADEu}, {"PL", 0x7147A5A6u},
        {"MA", 0xA649300Eu}, {"xx", 0xF2C9EADEu},
    };
    for (const auto& [lang, digest] : recorded) {
        setsseq(lang);
        std::uint32_t h = 2166136261u;  // FNV-1a
        for (unsigned c = 0; c < 0x10000; ++c) {
            std::uint8_t* w = nullptr;
            const ZtChar ch = static_cast<ZtChar>(c);
            for (const unsigned v : {unsigned(fndcolv(ch, &w)), unsigned(xch2col(ch))})
                h = (h ^ v) * 16777619u;
        }
        EXPECT_EQ(h, digest) << lang;
    }
}

TEST_F(Collate, StringsCompareAsCharacterByCharacterInEveryLanguage) {
    Rng r{2};
    for (const char* lang : kSortLanguages) {
        setsseq(lang);
        for (int i = 0; i < 20000; ++i) {
            const auto [a, b] = random_pair(r);
            const auto show = [&] {
                std::string t = std::string(lang) + " a:";
                for (std::uint8_t x : a) t += " " + std::to_string(x);
                t += " b:";
                for (std::uint8_t x : b) t += " " + std::to_string(x);
                return t;
            };
            ASSERT_EQ(ztstrcmpcol(a.data(), b.data()),
                      slow::strcmpcol(a.data(), b.data(), ZT_UNBOUNDED, ZT_UNBOUNDED))
                << show();
            // the same strings read only in part: cut anywhere, through an
            // extended character too, into blocks of just that size (so
            // that a read past the part is caught under the sanitizers)
            const std::size_t na = r.below(static_cast<unsigned>(a.size()) + 1);
            const std::size_t nb = r.below(static_cast<unsigned>(b.size()) + 1);
            const std::unique_ptr<std::uint8_t[]> pa(new std::uint8_t[na]),
                pb(new std::uint8_t[nb]);
            std::copy_n(a.begin(), na, pa.get());
            std::copy_n(b.begin(), nb, pb.get());
            ASSERT_EQ(ztstrcmpcol(pa.get(), pb.get(), na, nb),
                      slow::strcmpcol(a.data(), b.data(), na, nb))
                << show() << " na " << na << " nb " << nb;
        }
    }
}

TEST_F(Collate, SixXWeightsAnswerAsTheSetList) {
    auto slow_getcoll = [](ZtChar c) -> int {
        for (const ZtColEntryC* e = col60tbl; e->set != 0xFF; ++e) {
            if (e->set != ZtCharSet(c)) continue;
            const unsigned i = ZtCharIndex(c);
            if (i < e->table->first || i >= unsigned{e->table->first} + e->table->count) return 255;
            return e->table->weights[i - e->table->first];
        }
        return 255;
    };
    for (unsigned c = 0; c < 0x10000; ++c)
        ASSERT_EQ(ZtCh6Getcoll(static_cast<ZtChar>(c)), slow_getcoll(static_cast<ZtChar>(c)))
            << std::hex << c;
    Rng r{3};
    for (int i = 0; i < 100000; ++i) {
        const ZtChar a = random_char(r), b = r.below(4) ? random_char(r) : a;
        const int wa = slow_getcoll(a), wb = slow_getcoll(b);
        const int want = wa != wb ? (wa < wb ? 8 : 2) : wa != 255 ? 4 : a < b ? 8 : a > b ? 2 : 4;
        ASSERT_EQ(ZtCh6Cmpcoll(a, b), want) << std::hex << a << " " << b;
    }
}

}  // namespace
