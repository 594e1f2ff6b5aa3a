// Sorting 3,000 printer-like names: ztstrcmpcol on their S6 form beside
// strcoll in the C.UTF-8 locale on the same names in UTF-8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text/collate.h"
#include "text/ztchar.h"

namespace {

constexpr int kNames = 3000;

// Latin-1 names: a maker, a model, sometimes a place with accented letters.
std::vector<std::string> latin1_names() {
    // These 12 makers, 8 models and 10 places match the bounds passed to next below.
    const char* makers[] = {"Laser", "laser", "Jet", "Office", "Color", "Draft", "Line",
                            "Matrix", "Photo", "Label", "Plot", "Mono"};
    const char* models[] = {"Pro", "Plus", "II", "III", "XL", "Series", "Duplex", "Net"};
    // The Latin-1 bytes are written as hex escapes, and a literal is split where the next letter
    // is a hex digit, as in "\xFC" "che", because "\xFCche" would be read as one escape.
    const char* places[] = {"B\xFCro", "\xC9tage 2", "Salle caf\xE9", "K\xFC"
                                                                       "che",
                            "Ni\xF1o", "\xC5rhus", "Stra\xDF"
                                                   "e 4",
                            "Lobby", "lab", "2nd floor"};
    std::vector<std::string> names;
    // The seed is fixed, so every call gives the same 3,000 names and both benchmarks sort the
    // same list.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        // A linear congruential step; the upper 16 bits are taken before the modulo.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < kNames; ++i) {
        std::string s = makers[next(12)];
        s += ' ';
        s += models[next(8)];
        s += ' ';
        s += std::to_string(next(1000));
        // About two names in three get a place in parentheses.
        if (next(3) != 0) {
            s += " (";
            s += places[next(10)];
            s += ')';
        }
        names.push_back(s);
    }
    return names;
}

std::string to_utf8(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        // Latin-1 values below 0x80 are copied as they are; higher ones become two UTF-8 bytes,
        // for example 0xE9 gives 0xC3 0xA9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string to_s6(const std::string& latin1) {
    // Room for four output bytes per input byte plus one; size goes in as that capacity, and out
    // is then cut to whatever value the call leaves in size.
    std::string out(latin1.size() * 4 + 1, '\0');
    // The lengths are narrowed to uint16_t; these names are far shorter than 65535.
    std::uint16_t len = static_cast<std::uint16_t>(latin1.size());
    std::uint16_t size = static_cast<std::uint16_t>(out.size());
    ZtxltNativeTo6(latin1.c_str(), &len, reinterpret_cast<std::uint8_t*>(out.data()), &size);
    out.resize(size);
    return out;
}

template <class Less>
void sort_names(benchmark::State& state, const std::vector<std::string>& names, Less less) {
    std::vector<const char*> base;
    for (const std::string& s : names) base.push_back(s.c_str());
    for (auto _ : state) {
        // Each pass sorts a fresh copy of the unsorted pointers, so every pass does the same work;
        // the copy is part of the timed span.
        std::vector<const char*> v = base;
        std::sort(v.begin(), v.end(), less);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
}

void BM_SortZtstrcmpcol(benchmark::State& state) {
    // Built once per process, on the first call, before the timed loop.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const std::string& s : latin1_names()) v.push_back(to_s6(s));
        return v;
    }();
    // A result below zero from ztstrcmpcol gives the less-than that std::sort needs.
    sort_names(state, names, [](const char* a, const char* b) { return ztstrcmpcol(a, b) < 0; });
}

void BM_SortStrcoll(benchmark::State& state) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const std::string& s : latin1_names()) v.push_back(to_utf8(s));
        return v;
    }();
    // setlocale returns null when the locale is missing, and then the benchmark is skipped; after
    // the sort, collation is set back to "C".
    if (!std::setlocale(LC_COLLATE, "C.UTF-8")) {
        state.SkipWithError("no C.UTF-8 locale");
        return;
    }
    sort_names(state, names, [](const char* a, const char* b) { return std::strcoll(a, b) < 0; });
    std::setlocale(LC_COLLATE, "C");
}

BENCHMARK(BM_SortZtstrcmpcol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortStrcoll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
