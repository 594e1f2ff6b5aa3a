// Little-endian numbers in files, assembled byte by byte so that files are
// the same whatever the machine's own byte order.  Every multi-byte number
// read from or written to a file goes through these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace le {

inline std::uint16_t get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// char-pointer forms, for buffers typed as char.
inline std::uint16_t get16(const char* p) {
    return get16(reinterpret_cast<const unsigned char*>(p));
}
inline std::uint32_t get32(const char* p) {
    return get32(reinterpret_cast<const unsigned char*>(p));
}
inline void put16(char* p, std::uint16_t v) {
    put16(reinterpret_cast<unsigned char*>(p), v);
}
inline void put32(char* p, std::uint32_t v) {
    put32(reinterpret_cast<unsigned char*>(p), v);
}

}  // namespace le
