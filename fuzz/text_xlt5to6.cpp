// S5 text into S6 on arbitrary bytes, into any room; what comes out must be
// an S6 string the S6 walk takes whole, and it goes back to S5.
//
// Input: a byte of room (times 2), then the S5 text.
#include <cstddef>
#include <cstdint>

#include "text/xlt5.h"
#include "text/zts6.h"
#include "text_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textfuzz::Input in{data, size};
    const std::uint16_t room = static_cast<std::uint16_t>(in.byte() * 2);
    const textfuzz::Block s5 = in.rest();
    if (s5.n > 0xFFFF) return 0;
    const textfuzz::Block s6 = textfuzz::translate(Ztxlt5To6, s5, room);
    if (s6.n == 0) return 0;
    TEXT_FUZZ_CHECK(ZtS6StrLen(s6.get(), s6.n) == s6.n - 1);
    textfuzz::translate(Ztxlt6To5, s6, room);
    return 0;
}
