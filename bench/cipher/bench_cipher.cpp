// Block ciphers of both kinds on 512-byte blocks, beside a plain XOR pass
// over the same buffer; key blocks made and checked.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "packet/cipher.h"

namespace {

constexpr std::uint32_t kBlock = 512;
const unsigned char kPassword[] = "a benchmark password";
constexpr std::uint32_t kPasswordLength = sizeof kPassword - 1;

// Holds one kind's context and the key block made from it, so a benchmark has both ready before
// its timed loop; the destructor passes kind and ctx to jrbufscanZTcharex when the benchmark
// returns.
struct Keyed {
    std::uint16_t kind;
    void* ctx;
    // jrbuffirstZTcode writes the key block into these 128 bytes, and BM_CheckKeyBlock reads it
    // back from here.
    unsigned char kb[128];
    // kind is declared before ctx, so it is set first; the body then uses both.
    explicit Keyed(std::uint16_t k) : kind(k), ctx(jrbuflength(k)) {
        // Both ENCIPHERED and FIXED_SIZE are passed here, while BM_MakeKeyBlock passes ENCIPHERED
        // alone.
        jrbuffirstZTcode(kind, kPasswordLength, kBlock,
                         CIPHER_FLAG_ENCIPHERED | CIPHER_FLAG_FIXED_SIZE, nullptr, kPassword, kb,
                         ctx);
    }
    ~Keyed() { jrbufscanZTcharex(kind, ctx); }
};

void BM_Xor(benchmark::State& state) {
    std::vector<unsigned char> buf(kBlock, 0x33);
    // Every 4-byte word is XORed with the same key on each pass, so the buffer flips between two
    // states and the work per pass stays the same.
    std::uint32_t key = 0x9E3779B9;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kBlock; i += 4) {
            std::uint32_t w;
            // memcpy moves the word in and out without casting the byte pointer, which keeps the
            // access well defined at any alignment.
            std::memcpy(&w, buf.data() + i, 4);
            w ^= key;
            std::memcpy(buf.data() + i, &w, 4);
        }
        // DoNotOptimize and ClobberMemory make the compiler treat the buffer as read and written
        // on each pass, so the loop is not dropped.
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
}

void BM_Block(benchmark::State& state) {
    // range(0) is the kind (768 or 512) and range(1) is the mode from the registration below.
    const auto kind = static_cast<std::uint16_t>(state.range(0));
    const auto mode = static_cast<std::uint16_t>(state.range(1));
    Keyed k(kind);
    std::vector<unsigned char> buf(kBlock, 0x33);
    for (auto _ : state) {
        // The one buffer is passed on every iteration, so each pass works on what the previous
        // pass left there.
        jrbufretouch(kind, mode, kBlock, buf.data(), k.ctx);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
}

void BM_MakeKeyBlock(benchmark::State& state) {
    const auto kind = static_cast<std::uint16_t>(state.range(0));
    // A bare context is used instead of Keyed, so only making the key block is timed; the same
    // context serves every iteration and is passed to jrbufscanZTcharex after the loop.
    void* ctx = jrbuflength(kind);
    unsigned char kb[128];
    for (auto _ : state) {
        jrbuffirstZTcode(kind, kPasswordLength, kBlock, CIPHER_FLAG_ENCIPHERED, nullptr, kPassword,
                         kb, ctx);
        benchmark::DoNotOptimize(kb);
    }
    jrbufscanZTcharex(kind, ctx);
}

void BM_CheckKeyBlock(benchmark::State& state) {
    const auto kind = static_cast<std::uint16_t>(state.range(0));
    Keyed k(kind);
    // A second context, made apart from k.ctx, is used for the checking calls; k keeps its own
    // context until its destructor runs.
    void* ctx = jrbuflength(kind);
    std::uint16_t size, flags;
    for (auto _ : state) {
        // The key block that k made with the same password is checked on each pass; the return
        // value is kept alive, and size and flags are passed by address but not read afterwards.
        benchmark::DoNotOptimize(
            jrbufreadex(kind, kPasswordLength, &size, &flags, kPassword, k.kb, ctx, nullptr));
    }
    jrbufscanZTcharex(kind, ctx);
}

}  // namespace

BENCHMARK(BM_Xor);
// kind, mode (1 encipher, 0 decipher)
BENCHMARK(BM_Block)
    ->ArgNames({"kind", "mode"})
    ->Args({768, 1})
    ->Args({768, 0})
    ->Args({512, 1})
    ->Args({512, 0});
// Making and checking key blocks are reported in microseconds, for both kinds.
BENCHMARK(BM_MakeKeyBlock)->ArgName("kind")->Arg(768)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckKeyBlock)->ArgName("kind")->Arg(768)->Arg(512)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
