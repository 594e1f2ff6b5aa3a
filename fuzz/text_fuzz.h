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

// The fuzz input: a few parameter bytes, then the string(s).
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::uint16_t word() {
        const unsigned lo = byte();
        return static_cast<std::uint16_t>(lo | (byte() << 8));
    }
    Block rest() { return Block(size - pos, data + pos); }
};

using Xlt = std::uint32_t (*)(const std::uint8_t*, std::uint16_t*, std::uint8_t*, std::uint16_t*);

// Runs one in-out translation into a block of `room` bytes and checks its
// promises; answers the output (terminator included, or empty for room 0).
inline Block translate(Xlt fn, const Block& in, std::uint16_t room) {
    TEXT_FUZZ_CHECK(in.n <= 0xFFFF);
    Block out(room);
    std::uint16_t length = static_cast<std::uint16_t>(in.n), size = room;
    fn(in.get(), &length, out.get(), &size);
    TEXT_FUZZ_CHECK(length <= in.n);
    if (room == 0) {
        TEXT_FUZZ_CHECK(size == 0);
        return Block(0);
    }
    TEXT_FUZZ_CHECK(size < room && out.get()[size] == 0);
    Block result(size + 1u, out.get());
    return result;
}

}  // namespace textfuzz
