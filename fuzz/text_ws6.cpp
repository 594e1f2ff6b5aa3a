// The WS6 string operations on arbitrary bytes (an odd last byte, no
// terminating unit).
//
// Input: a byte maximum and a flag byte, then the units; the units are also
// split in two for the compare.
#include <cstddef>
#include <cstdint>

#include "text/ztchar.h"
#include "text/zts6.h"
#include "text_fuzz.h"

using textfuzz::Block;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const textfuzz::StringCase c = textfuzz::read_string_case(data, size);
    const std::uint8_t maximum = c.maximum, flags = c.flags;
    const Block& w = c.s;
    if (w.n > 0xFFFF) return 0;
    const std::uint8_t* p = w.get();
    const std::size_t n = w.n;

    const std::size_t len = ZtWS6StrLen(p, n);
    TEXT_FUZZ_CHECK(len <= n && len % 2 == 0);

    Block s6(ZtWS6toS6_Size(p, n));
    const std::uint8_t* end = ZtWS6toS6(s6.get(), p, n);
    TEXT_FUZZ_CHECK(static_cast<std::size_t>(end + 1 - s6.get()) == s6.n);
    Block s6b(ZtWS6toS6_Size(p, n));
    wstr2ztstr(s6b.get(), p, n);

    const std::uint16_t max = maximum;
    Block copy((max == 0 ? 0xFFFF : max) + 2u);
    end = ZtWS6StrCopy(copy.get(), p, max, n);
    TEXT_FUZZ_CHECK(end + 2 <= copy.get() + copy.n && end[0] == 0 && end[1] == 0);

    Block white(n + 2);
    ZtWS6White2Space(white.get(), p, n);

    const std::size_t half = (n / 2) & ~std::size_t{1};
    const Block a(half, p), b(n - half, p + half);
    ZtWS6Cmp(a.get(), b.get(), static_cast<int>(max) - (flags & 1), flags & 2, a.n, b.n);
    TEXT_FUZZ_CHECK(ZtWS6Cmp(b.get(), b.get(), 0, 1, b.n, b.n) == 0);

    textfuzz::translate(ZtxltW6ToNative, w, max);
    return 0;
}
