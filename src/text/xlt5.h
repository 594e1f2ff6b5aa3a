// Conversion between the older 5.x text (S5 strings, 5.x character sets)
// and the 6.x forms (S6 strings, ZtChar).  Only what carries text survives:
// characters, hard and soft returns, page breaks, hyphens and spaces, tabs,
// attribute on and off codes; every other function code is dropped.
#pragma once

#include <cstdint>

#include "runtime/ztresult.h"
#include "text/ztchar.h"

// *length: on entry the input length, on return the bytes consumed.
// *size: on entry the output buffer's size, on return the bytes produced
// (terminator not counted; room for it is always kept, a size of 0 writes
// nothing).  An element that does not fit in the room left, or that reaches
// past the input, ends the conversion before it.
ZtioResult Ztxlt5To6(const std::uint8_t* s5, std::uint16_t* length, std::uint8_t* s6,
                     std::uint16_t* size);
ZtioResult Ztxlt6To5(const std::uint8_t* s6, std::uint16_t* length, std::uint8_t* s5,
                     std::uint16_t* size);

// One 5.x character (index, set) as one or two 6.x characters; answers how
// many (*second is set only for 2).
int Ztmap5To6(std::uint8_t index, std::uint8_t set, ZtChar* first, ZtChar* second);
// One 6.x character as a 5.x character (set * 256 + index).
std::uint16_t Ztmap6To5(ZtChar c);
