// The S5 element walk on arbitrary bytes: every element the walk accepts
// lies within the input and has the length its bytes state.
#include <cstddef>
#include <cstdint>

#include "text/zts6.h"
#include "text_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const textfuzz::Block s(size, data);
    const std::uint8_t* p = s.get();
    std::size_t pos = 0;
    while (pos < s.n && p[pos] != 0) {
        const std::size_t n = ZtS5ElemLen(p + pos, s.n - pos);
        if (n == 0) break;
        TEXT_FUZZ_CHECK(n <= s.n - pos);
        if (s.n - pos >= 4) TEXT_FUZZ_CHECK(ZtS5FuncSize(p + pos) == n);
        pos += n;
    }
    TEXT_FUZZ_CHECK(ZtS5StrLen(p, s.n) == (pos > 0xFFFF ? 0xFFFF : pos));
    return 0;
}
