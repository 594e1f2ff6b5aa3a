// The S6 string operations on arbitrary bytes.
//
// Input: two bytes of limits (a byte maximum, columns and flags), then the
// string, which need not be well formed or terminated.  It is split in two
// for the compares.
#include <cstddef>
#include <cstdint>

#include "text/collate.h"
#include "text/ztchar.h"
#include "text/zts6.h"
#include "text_fuzz.h"

using textfuzz::Block;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const textfuzz::StringCase c = textfuzz::read_string_case(data, size);
    const std::uint8_t maximum = c.maximum, flags = c.flags;
    const Block& s = c.s;
    if (s.n > 0xFFFF) return 0;
    const std::uint8_t* p = s.get();
    const std::size_t n = s.n;

    const std::size_t len = ZtS6StrLen(p, n);
    TEXT_FUZZ_CHECK(len <= n && ztstrlen(p, n) <= n);
    TEXT_FUZZ_CHECK(ZtS6DispStrLen(p, n) <= len);

    Block copy(n, p);
    ZtS6StrUpper(copy.get(), n);
    ZtS6StrLower(copy.get(), n);
    TEXT_FUZZ_CHECK(ZtS6StrLen(copy.get(), n) == len);  // lengths survive case change

    // to WS6 and back, each into what its _Size asks for
    Block ws(ZtS6toWS6_Size(p, n));
    const std::uint8_t* wend = ZtS6toWS6(ws.get(), p, n);
    TEXT_FUZZ_CHECK(static_cast<std::size_t>(wend + 2 - ws.get()) <= ws.n);
    const auto wlen = static_cast<std::size_t>(wend - ws.get());
    // no unit in the middle ends the WS6 string early
    TEXT_FUZZ_CHECK(ZtWS6StrLen(ws.get(), ws.n) == (wlen > 0xFFFF ? 0xFFFF : wlen));
    Block back(ZtWS6toS6_Size(ws.get(), ws.n));
    const std::uint8_t* bend = ZtWS6toS6(back.get(), ws.get(), ws.n);
    TEXT_FUZZ_CHECK(static_cast<std::size_t>(bend + 1 - back.get()) == back.n);

    // copies within their maxima
    const std::uint16_t max = maximum;
    Block dst(max == 0 ? 0x10000 : max + 1u);
    std::uint8_t* end = ZtS6StrCopy(dst.get(), p, max, n);
    TEXT_FUZZ_CHECK(*end == 0 && end < dst.get() + dst.n);
    Block chars(max);
    end = ZtS6CharCopy(chars.get(), p, flags & 0x3F, max, flags & 0x40, n);
    TEXT_FUZZ_CHECK(max == 0 ? end == chars.get() : (end < chars.get() + max && *end == 0));
    const std::size_t budget = max == 0 ? 0xFFFF : max;
    Block cat((budget < 2 ? 2 : budget) + 1);
    cat.get()[0] = 'a';
    cat.get()[1] = 'b';
    cat.get()[2] = 0;
    ZtS6StrCat(cat.get(), p, max, n);

    Block white(n + 1);
    ZtS6White2Space(white.get(), p, n);
    Block zcopy(n + 1);
    ztstrcpy(zcopy.get(), p, n);
    Block zw(2 * n + 2);
    ztstr2wstr(zw.get(), p, n);

    const ZtChar value = static_cast<ZtChar>(maximum | (flags << 8));
    const std::uint8_t* first = ZtS6StrChr(p, value, n);
    const std::uint8_t* last = ZtS6StrRChr(p, value, n);
    TEXT_FUZZ_CHECK((first == nullptr) == (last == nullptr) && first <= last);

    // two strings side by side
    const std::size_t half = n / 2;
    const Block a(half, p), b(n - half, p + half);
    ZtS6Cmp(a.get(), b.get(), max, flags & 1, a.n, b.n);
    TEXT_FUZZ_CHECK(ZtS6Cmp(a.get(), a.get(), 0, 1, a.n, a.n) == 0);
    ztstrcmpcol(a.get(), b.get(), a.n, b.n);
    TEXT_FUZZ_CHECK(ztstrcmpcol(a.get(), a.get(), a.n, a.n) == 0);

    // and the translations to and from native text
    textfuzz::translate(Ztxlt6ToNative, s, max);
    textfuzz::translate(ZtxltNativeTo6, s, static_cast<std::uint16_t>(max * 4));
    return 0;
}
