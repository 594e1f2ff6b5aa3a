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
    return textfuzz::there_and_back(data, size, Ztxlt5To6, Ztxlt6To5, ZtS6StrLen);
}
