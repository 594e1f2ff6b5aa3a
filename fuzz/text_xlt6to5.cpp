// S6 text into S5 on arbitrary bytes, into any room; what comes out must be
// an S5 string the S5 walk takes whole, and it goes back to S6.
//
// Input: a byte of room (times 2), then the S6 text.
#include <cstddef>
#include <cstdint>

#include "text/xlt5.h"
#include "text/zts6.h"
#include "text_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return textfuzz::there_and_back(data, size, Ztxlt6To5, Ztxlt5To6, ZtS5StrLen);
}
