// Small pieces the packet modules share: raw header access, positioning,
// the kind-50 stream and password handling.  Not for callers outside the
// packet files.
#pragma once

#include <cstdint>

#include "packet/encfile.h"
#include "runtime/ztio.h"
#include "runtime/ztmm.h"

// Positions the file at an unsigned 32-bit offset; an I/O-layer code.
ZtioResult pk_seek(ZtioFile* file, std::uint32_t offset);

// Reads n bytes at offset without moving the file position; an I/O-layer
// code (0x80000205 when fewer came, *got the count).
ZtioResult pk_peek(ZtioFile* file, std::uint32_t offset, std::uint16_t n, unsigned char* buf,
                   std::uint16_t* got = nullptr);

// The kind-50 check value of a password (zero-terminated S5 bytes).
std::uint16_t pk_check50(const std::uint8_t* password);
// The kind-50 stream over a buffer that begins at file offset `at`.
void pk_wcrypt50(std::uint32_t at, std::uint8_t* buffer, std::uint32_t length,
                 const std::uint8_t* password);

// A ZtmmAlloc_ block owned for the length of a scope.
class ZtmmBlock {
  public:
    explicit ZtmmBlock(void* p = nullptr) : p_(static_cast<std::uint8_t*>(p)) {}
    ~ZtmmBlock() { ZtmmFree_(p_); }
    ZtmmBlock(const ZtmmBlock&) = delete;
    ZtmmBlock& operator=(const ZtmmBlock&) = delete;
    std::uint8_t* get() const { return p_; }
    std::uint32_t size() const { return p_ ? ZtmmSize_(p_) : 0; }
    std::uint8_t* release() {
        std::uint8_t* p = p_;
        p_ = nullptr;
        return p;
    }

  private:
    std::uint8_t* p_;
};

// The password as the cipher engine takes it: the S6 string in 16-bit units
// (index, set), its byte count without the terminating unit.  For cipher
// kind 512 the password is upper-cased first.  The S6 string is read only
// within its block.  false: no memory.
struct PackedPassword {
    unsigned char* bytes = nullptr;
    std::uint32_t length = 0;
    PackedPassword() = default;
    PackedPassword(const PackedPassword&) = delete;
    PackedPassword& operator=(const PackedPassword&) = delete;
    ~PackedPassword();
};
bool pk_pack_password(ZtmmBlock& s6, bool upper, PackedPassword& out);
