/*
 * Hands out the file layer's memory blocks. Each block is a malloc with a four-byte header holding
 * the requested size, and callers get the address just past that header. ZtmmAlloc_ and
 * ZtmmRealloc_ write the header, ZtmmSize_ reads it back, and ZtmmFree_ steps back over it before
 * freeing. Any block passed in must therefore come from these functions.
 */
#include "runtime/ztmm.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t kHeader = 4;

unsigned char* base_of(const void* block) {
    return static_cast<unsigned char*>(const_cast<void*>(block)) - kHeader;
}
void store_size(unsigned char* base, std::uint32_t n) {
    // the header is in machine order: it never leaves memory
    std::memcpy(base, &n, sizeof n);
}
}  // namespace

void* ZtmmAlloc_(std::uint32_t size) {
    if (size == 0 || size > ZTMM_MAX_BLOCK) return nullptr;
    auto* base = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!base) return nullptr;
    store_size(base, size);
    return base + kHeader;
}

void* ZtmmAllocLocked_(std::uint32_t size, void** handle) {
    void* p = ZtmmAlloc_(size);
    if (handle) *handle = p;
    return p;
}

void* ZtmmRealloc_(void* block, std::uint32_t size) {
    if (!block) return ZtmmAlloc_(size);
    // An existing block with size 0 or above the limit is refused and kept, not freed.
    if (size == 0 || size > ZTMM_MAX_BLOCK) return nullptr;
    auto* base = static_cast<unsigned char*>(std::realloc(base_of(block), size + kHeader));
    if (!base) return nullptr;
    store_size(base, size);
    return base + kHeader;
}

ZtioResult ZtmmFree_(void* block) {
    if (block) std::free(base_of(block));
    return ZT_OK;
}

std::uint32_t ZtmmSize_(const void* block) {
    if (!block) return 0;
    std::uint32_t n;
    std::memcpy(&n, base_of(block), sizeof n);
    return n;
}
