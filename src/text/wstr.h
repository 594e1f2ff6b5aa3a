// Portable byte-string, memory and 16-bit unit-string helpers.  Pure
// functions on caller-owned memory: none allocates, prints or fails.
// Counts are 16-bit; unit-string lengths are in bytes (2 per unit).  A
// length too large for 16 bits saturates (wstrlen 0xFFFF, wwstrlen 0xFFFE).
#pragma once

#include <cstdint>

using WUnit = std::uint16_t;  // one unit of a 16-bit string (a ZtChar in WS6 strings)

std::uint16_t wstrlen(const char* s);
char* wstrcpy(char* dst, const char* src);
char* wstrcat(char* dst, const char* src);
// Difference of the first differing bytes, taken as unsigned.
int wstrcmp(const char* a, const char* b);
// n of 0 or less answers 0.
int wstrncmp(const char* a, const char* b, int n);
// At most n bytes; the rest of n filled with zeros; no terminator when the
// source is n bytes or longer.
char* wstrncpy(char* dst, const char* src, std::uint16_t n);
// Searching for 0 answers none: the terminator is never found.
char* wstrchr(const char* s, int byte);
char* wstrrchr(const char* s, int byte);

std::uint16_t wwstrlen(const WUnit* ws);
WUnit* wwstrcpy(WUnit* dst, const WUnit* ws);
WUnit* wwstrncpy(WUnit* dst, const WUnit* ws, std::uint16_t n);
WUnit* wwstrchr(const WUnit* ws, WUnit value);
WUnit* wwstrrchr(const WUnit* ws, WUnit value);

// Overlapping areas are copied as by memmove.
void* wmemcpy(void* dst, const void* src, std::uint16_t n);
void* wmemset(void* p, int byte, std::uint16_t n);
// Zero n bytes.  (Named with the w prefix so that it never meets the C
// library's own bzero.)
void wbzero(void* p, std::uint16_t n);
int watoi(const char* s);
