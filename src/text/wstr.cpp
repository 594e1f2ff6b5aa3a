/*
 * Byte-string, 16-bit unit-string and memory helpers that work only on buffers the caller passes
 * in. The plain copy and concatenate routines write up to and including the terminator, so the
 * destination must have room for it. The n-limited copies pad with zeros instead. The length
 * functions scan all the way to the terminator before they saturate their 16-bit result.
 */
#include "text/wstr.h"

#include <climits>
#include <cstddef>
#include <cstring>

// Counts are 16-bit: a longer string answers 0xFFFF (the count saturates
// rather than wrapping, and the scan always reaches the terminator).
std::uint16_t wstrlen(const char* s) {
    std::size_t n = 0;
    while (s[n] != '\0') ++n;
    return n > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(n);
}

char* wstrcpy(char* dst, const char* src) {
    char* d = dst;
    // The assignment happens before the test, so the terminator is copied too.
    while ((*d++ = *src++) != '\0') {
    }
    return dst;
}

char* wstrcat(char* dst, const char* src) {
    // Finds dst's terminator so that src's first byte overwrites it.
    char* end = dst;
    while (*end != '\0') ++end;
    wstrcpy(end, src);
    return dst;
}

int wstrcmp(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    // Stops at a's terminator or at the first difference; equal strings end with both bytes at 0
    // and answer 0. For example, "ab" against "a\xE9" answers 'b' - 0xE9 = 98 - 233 = -135.
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int wstrncmp(const char* a, const char* b, int n) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (; n > 0; --n, ++x, ++y) {
        if (*x != *y) return static_cast<int>(*x) - static_cast<int>(*y);
        // Here both bytes are 0, so the strings ended equal before n ran out, and nothing past the
        // terminator is read.
        if (*x == 0) break;
    }
    return 0;
}

char* wstrncpy(char* dst, const char* src, std::uint16_t n) {
    std::uint16_t i = 0;
    for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    for (; i < n; ++i) dst[i] = '\0';
    return dst;
}

char* wstrchr(const char* s, int byte) {
    char c = static_cast<char>(byte);
    if (c == '\0') return nullptr;
    for (; *s != '\0'; ++s)
        if (*s == c) return const_cast<char*>(s);
    return nullptr;
}

char* wstrrchr(const char* s, int byte) {
    char c = static_cast<char>(byte);
    if (c == '\0') return nullptr;
    // Keeps overwriting with each later match, so the last one wins; the scan always runs to the
    // terminator.
    const char* found = nullptr;
    for (; *s != '\0'; ++s)
        if (*s == c) found = s;
    return const_cast<char*>(found);
}

// In bytes; saturates at 0xFFFE (the largest even 16-bit count).
std::uint16_t wwstrlen(const WUnit* ws) {
    std::size_t n = 0;
    while (ws[n] != 0) ++n;
    // For example, 0x8000 units answers 0xFFFE, where 0x8000 * 2 would not fit in 16 bits.
    return n > 0x7FFF ? 0xFFFE : static_cast<std::uint16_t>(n * 2);
}

WUnit* wwstrcpy(WUnit* dst, const WUnit* ws) {
    WUnit* d = dst;
    while ((*d++ = *ws++) != 0) {
    }
    return dst;
}

WUnit* wwstrncpy(WUnit* dst, const WUnit* ws, std::uint16_t n) {
    std::uint16_t i = 0;
    for (; i < n && ws[i] != 0; ++i) dst[i] = ws[i];
    for (; i < n; ++i) dst[i] = 0;
    return dst;
}

WUnit* wwstrchr(const WUnit* ws, WUnit value) {
    if (value == 0) return nullptr;
    for (; *ws != 0; ++ws)
        if (*ws == value) return const_cast<WUnit*>(ws);
    return nullptr;
}

WUnit* wwstrrchr(const WUnit* ws, WUnit value) {
    if (value == 0) return nullptr;
    const WUnit* found = nullptr;
    for (; *ws != 0; ++ws)
        if (*ws == value) found = ws;
    return const_cast<WUnit*>(found);
}

void* wmemcpy(void* dst, const void* src, std::uint16_t n) {
    // When dst equals src the copy would change nothing, so it is skipped.
    if (n != 0 && dst != src) std::memmove(dst, src, n);
    return dst;
}

void* wmemset(void* p, int byte, std::uint16_t n) {
    if (n != 0) std::memset(p, byte, n);
    return p;
}

void wbzero(void* p, std::uint16_t n) {
    wmemset(p, 0, n);
}

int watoi(const char* s) {
    // atoi's reading (leading blanks, one sign, digits), without its
    // undefined behaviour on overflow: the value saturates.
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = (*s++ == '-');
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        // The value is held at INT_MAX + 1 so a long digit run cannot overflow long long, and a
        // negative input still negates exactly to INT_MIN.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (neg) return static_cast<int>(-v);
    // A positive INT_MAX + 1 is brought down to INT_MAX.
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}
