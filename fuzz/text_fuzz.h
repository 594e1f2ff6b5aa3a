// Helpers of the text library's fuzz targets.  Every string is handed over
// in a heap block of exactly its size, and every destination is a block of
// exactly the size the operation says it needs, so the sanitizers catch any
// read or write one byte out of bounds.  A broken promise (a length past the
// input, output past the room, a missing terminator) traps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#define TEXT_FUZZ_CHECK(cond)          \
    do {                               \
        if (!(cond)) __builtin_trap(); \
    } while (0)

namespace textfuzz {

// A block of exactly n bytes (n may be 0), filled from `from` when given.
struct Block {
    std::unique_ptr<std::uint8_t[]> p;
    std::size_t n;
    explicit Block(std::size_t size, const std::uint8_t* from = nullptr)
        : p(new std::uint8_t[size]), n(size) {
        if (from && size) std::memcpy(p.get(), from, size);
    }
    std::uint8_t* get() const { return p.get(); }
};

// The input of a string target: a byte maximum and a flag byte, then the
// string.
struct StringCase {
    std::uint8_t maximum;
    std::uint8_t flags;
    Block s;
};
inline StringCase read_string_case(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t maximum = size > 0 ? data[0] : 0;
    const std::uint8_t flags = size > 1 ? data[1] : 0;
    const std::size_t skip = size < 2 ? size : 2;
    return {maximum, flags, Block(size - skip, data + skip)};
}

// Runs one in-out translation into a block of `room` bytes and checks its
// promises; answers the output (terminator included, or empty for room 0).
template <class In, class Out>
Block translate(std::uint32_t (*fn)(const In*, std::uint16_t*, Out*, std::uint16_t*),
                const Block& in, std::uint16_t room) {
    TEXT_FUZZ_CHECK(in.n <= 0xFFFF);
    Block out(room);
    std::uint16_t length = static_cast<std::uint16_t>(in.n), size = room;
    fn(reinterpret_cast<const In*>(in.get()), &length, reinterpret_cast<Out*>(out.get()), &size);
    TEXT_FUZZ_CHECK(length <= in.n);
    if (room == 0) {
        TEXT_FUZZ_CHECK(size == 0);
        return Block(0);
    }
    TEXT_FUZZ_CHECK(size < room && out.get()[size] == 0);
    return Block(size + 1u, out.get());
}

using Xlt = std::uint32_t (*)(const std::uint8_t*, std::uint16_t*, std::uint8_t*, std::uint16_t*);
using Len = std::uint16_t (*)(const std::uint8_t*, std::size_t);

// A conversion target: one byte of room (times 2), then the text.  What the
// conversion writes must be one string that `whole` walks to its end, and it
// converts back into the same room.
inline int there_and_back(const std::uint8_t* data, std::size_t size, Xlt there, Xlt back,
                          Len whole) {
    if (size == 0 || size - 1 > 0xFFFF) return 0;
    const auto room = static_cast<std::uint16_t>(data[0] * 2);
    const Block text(size - 1, data + 1);
    const Block out = translate(there, text, room);
    if (out.n == 0) return 0;
    TEXT_FUZZ_CHECK(whole(out.get(), out.n) == out.n - 1);
    translate(back, out, room);
    return 0;
}

}  // namespace textfuzz
