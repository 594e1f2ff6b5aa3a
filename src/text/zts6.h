// The suite's string forms.
//
// S6: a sequence of elements ending in a zero byte.  The first byte tells
// the element: 0x01-0x7F a set-0 character, 0x80-0xCF a one-byte function
// code, 0xD0-0xEF a variable-length code whose bytes 2 and 3 hold its total
// length (low byte first), 0xF0 an extended character (F0, index, set, F0),
// 0xF1-0xFF fixed-length codes (FL60Length).  Elements may hold zero bytes,
// so a string is always walked element by element.
//
// WS6: two-byte units (index, set) in that byte order on every machine,
// ending in the unit 0, 0.
//
// S5: the older byte form: 0x01-0xBF one byte, 0xC0-0xCF fixed-length codes
// (FL5xLength), 0xD0-0xFF variable-length codes of the 16-bit length in
// bytes 2 and 3 plus 4.
//
// Every operation that reads a string takes an optional `avail`: the number
// of bytes that may be read at its address.  Walking stops at the
// terminator, at the end of `avail`, and before an element that would reach
// past it or that is malformed (a variable-length code shorter than its own
// four-byte head).  Destinations are the caller's and must be as large as
// each operation states.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/ztchar.h"

inline constexpr std::size_t ZT_UNBOUNDED = static_cast<std::size_t>(-1);

extern const std::uint8_t FL60Length[16];  // elements 0xF0 to 0xFF
extern const std::uint8_t FL5xLength[16];  // S5 codes 0xC0 to 0xCF

// Length of the element at p as its bytes state it (1 below 0xD0).
std::uint16_t ZtS6FuncSize(const std::uint8_t* p);
// The same for S5; 32-bit, as a variable-length code's length plus 4 may
// pass 0xFFFF.
std::uint32_t ZtS5FuncSize(const std::uint8_t* p);
// Length of the element at p when avail bytes may be read there: 0 when
// nothing is readable, or when the element is malformed or reaches past
// avail.  (A zero byte is a one-byte terminator.)
std::size_t ZtS6ElemLen(const std::uint8_t* p, std::size_t avail);
std::size_t ZtS5ElemLen(const std::uint8_t* p, std::size_t avail);

std::uint16_t ZtS6StrLen(const std::uint8_t* s, std::size_t avail = ZT_UNBOUNDED);
std::uint16_t ZtS5StrLen(const std::uint8_t* s, std::size_t avail = ZT_UNBOUNDED);
std::uint16_t ZtWS6StrLen(const std::uint8_t* ws, std::size_t avail = ZT_UNBOUNDED);
std::uint16_t ZtS6DispStrLen(const std::uint8_t* s, std::size_t avail = ZT_UNBOUNDED);

// In place; the number of characters met.
std::uint16_t ZtS6StrUpper(std::uint8_t* s, std::size_t avail = ZT_UNBOUNDED);
std::uint16_t ZtS6StrLower(std::uint8_t* s, std::size_t avail = ZT_UNBOUNDED);

// The destination needs ZtS6toWS6_Size bytes; answers the address of its
// terminating unit.  The sizes are 32-bit: above 0xFFFB the memory block is
// refused.
std::uint8_t* ZtS6toWS6(std::uint8_t* dst, const std::uint8_t* src,
                        std::size_t avail = ZT_UNBOUNDED);
std::uint32_t ZtS6toWS6_Size(const std::uint8_t* src, std::size_t avail = ZT_UNBOUNDED);
// 0, or 1 when an argument is none or the block is refused (*handle none).
int ZtS6toWS6_Hdl(std::uint8_t** handle, const std::uint8_t* src);
std::uint8_t* ZtWS6toS6(std::uint8_t* dst, const std::uint8_t* src,
                        std::size_t avail = ZT_UNBOUNDED);
std::uint32_t ZtWS6toS6_Size(const std::uint8_t* src, std::size_t avail = ZT_UNBOUNDED);
int ZtWS6toS6_Hdl(std::uint8_t** handle, const std::uint8_t* src);

// Copies at most `maximum` bytes of whole elements (0: 0xFFFF); the
// destination needs maximum + 1.  Answers the destination's terminator.
std::uint8_t* ZtS6StrCopy(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t maximum,
                          std::size_t avail = ZT_UNBOUNDED);
// Copies whole elements within `columns` display columns and `maximum`
// bytes, terminator included; with `stop` set a hard or soft return ends
// the copy.  A maximum of 1 or less copies nothing (0 writes nothing at all).
std::uint8_t* ZtS6CharCopy(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t columns,
                           std::uint16_t maximum, int stop, std::size_t avail = ZT_UNBOUNDED);
// Copies whole units within `maximum` bytes (0: 0xFFFF); the destination
// needs maximum + 2.  Answers the terminating unit.
std::uint8_t* ZtWS6StrCopy(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t maximum,
                           std::size_t avail = ZT_UNBOUNDED);
// Appends within `maximum` bytes in all (0: 0xFFFF).  Answers the
// terminator, or dst itself when a code or extended character did not fit.
std::uint8_t* ZtS6StrCat(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t maximum,
                         std::size_t avail = ZT_UNBOUNDED);

// 0 when equal within the byte budget n (0: the longer string's length),
// 1 when different.  Without `exact`, case is ignored.
int ZtS6Cmp(const std::uint8_t* a, const std::uint8_t* b, std::uint16_t n, int exact,
            std::size_t avail_a = ZT_UNBOUNDED, std::size_t avail_b = ZT_UNBOUNDED);
int ZtWS6Cmp(const std::uint8_t* a, const std::uint8_t* b, int n, int exact,
             std::size_t avail_a = ZT_UNBOUNDED, std::size_t avail_b = ZT_UNBOUNDED);
// -1 when either string is none.
int ZtS6Cmp_Hdl(const std::uint8_t* a, const std::uint8_t* b, std::uint16_t n, int exact);
int ZtWS6Cmp_Hdl(const std::uint8_t* a, const std::uint8_t* b, int n, int exact);

// First (last) match: the byte, or the index byte of an extended character.
const std::uint8_t* ZtS6StrChr(const std::uint8_t* s, ZtChar value,
                               std::size_t avail = ZT_UNBOUNDED);
const std::uint8_t* ZtS6StrRChr(const std::uint8_t* s, ZtChar value,
                                std::size_t avail = ZT_UNBOUNDED);

// Every run of white space becomes one space.  The destination needs the
// source's length + 1 (WS6: + 2).
std::uint8_t* ZtS6White2Space(std::uint8_t* dst, const std::uint8_t* src,
                              std::size_t avail = ZT_UNBOUNDED);
std::uint8_t* ZtWS6White2Space(std::uint8_t* dst, const std::uint8_t* src,
                               std::size_t avail = ZT_UNBOUNDED);

// Simple S6 helpers that know only 0xF0 (4 bytes), 0xF2 and 0xF3 (3 bytes).
std::uint16_t ztstrlen(const std::uint8_t* s, std::size_t avail = ZT_UNBOUNDED);
std::uint8_t* ztstrcpy(std::uint8_t* dst, const std::uint8_t* s, std::size_t avail = ZT_UNBOUNDED);
std::uint8_t* ztstr2wstr(std::uint8_t* wdst, const std::uint8_t* s,
                         std::size_t avail = ZT_UNBOUNDED);
std::uint8_t* wstr2ztstr(std::uint8_t* dst, const std::uint8_t* ws,
                         std::size_t avail = ZT_UNBOUNDED);
