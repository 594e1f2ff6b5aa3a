// The one loop behind every whole-string translation of the text library
// (native <-> S6, WS6 -> native, S5 <-> S6).
//
// A translation is a walk over the input's elements.  For each element the
// form tells its length (0 ends the walk: the terminator, the end of the
// input, or an element that is cut off or damaged) and the translation
// gives the bytes it becomes (none, or up to XLT_MAX_OUT).  The element is
// written whole or, when it does not fit in the room left, the walk stops
// before it.  The caller's length arguments are in-out: on entry the input
// length and the output buffer's size, on return the input bytes consumed
// and the output bytes produced; the output always ends in a zero byte, for
// which room is always kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/ztresult.h"

namespace ztxlt {

inline constexpr std::size_t XLT_MAX_OUT = 12;  // the tab group

using ElemFn = std::size_t (*)(const std::uint8_t* p, std::size_t avail);
using XltFn = std::size_t (*)(const std::uint8_t* elem, std::size_t len, std::uint8_t* out);

// The output side: never writes at or past `limit`; a null buffer only
// counts.
struct Out {
    std::uint8_t* buf;
    std::size_t limit;
    std::size_t n = 0;
};

template <ElemFn Elem, XltFn Xlt>
std::size_t walk(const std::uint8_t* in, std::size_t inlen, Out& out) {
    std::size_t i = 0;
    // Once the output is full nothing more is taken: an element that
    // produces nothing (a dropped control byte) is not counted as consumed
    // behind a full buffer, so a caller that goes on from the consumed count
    // never skips text.
    while (i < inlen && out.n < out.limit) {
        const std::size_t len = Elem(in + i, inlen - i);
        if (len == 0) break;
        std::uint8_t tmp[XLT_MAX_OUT];
        const std::size_t k = Xlt(in + i, len, tmp);
        if (out.n + k > out.limit) break;
        for (std::size_t j = 0; j < k; ++j, ++out.n) {
            if (out.buf) out.buf[out.n] = tmp[j];
        }
        i += len;
    }
    return i;
}

// Runs one translation under the in-out length protocol.  A missing input
// or output, or a size of 0, converts nothing (and a size of 0 writes
// nothing at all).
template <ElemFn Elem, XltFn Xlt>
ZtioResult run(const void* in, std::uint16_t* length, void* out, std::uint16_t* size) {
    if (!length || !size) return ZT_OK;
    auto* buf = static_cast<std::uint8_t*>(out);
    std::size_t consumed = 0;
    Out o{buf, *size > 0 ? *size - 1u : 0u};
    if (in && buf && *size > 0) {
        consumed = walk<Elem, Xlt>(static_cast<const std::uint8_t*>(in), *length, o);
    }
    if (buf && *size > 0) buf[o.n] = 0;
    *length = static_cast<std::uint16_t>(consumed);
    *size = static_cast<std::uint16_t>(o.n);
    return ZT_OK;
}

// Element lengths of the byte forms, 0 at the terminator.
std::size_t native_elem(const std::uint8_t* p, std::size_t avail);
std::size_t s6_elem(const std::uint8_t* p, std::size_t avail);
std::size_t s5_elem(const std::uint8_t* p, std::size_t avail);
std::size_t ws6_elem(const std::uint8_t* p, std::size_t avail);

}  // namespace ztxlt
